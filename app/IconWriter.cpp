// Writes the game's icon at one size as a PNG, for the desktop entry: `longshot_icon SIZE FILE`.
#include "engine/render/Pictures.h"

#include <stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

constexpr int kSmallest = 16;
constexpr int kLargest = 1024;

// The number must fill the whole text, so "64px" is refused although its digits parse. `size` may
// have been changed even when the result is false.
bool readSize(std::string_view text, int& size)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    return ec == std::errc() && end == text.data() + text.size() && size >= kSmallest
        && size <= kLargest;
}

} // namespace

int main(int argc, char** argv)
{
    int size = 0;
    if (argc != 3 || !readSize(argv[1], size)) {
        std::fprintf(
            stderr, "usage: longshot_icon SIZE FILE (SIZE %d to %d pixels)\n", kSmallest, kLargest);
        return 2;
    }
    const Picture icon = Pictures::appIcon(size);
    // Four bytes a pixel, rows without padding: a width of 64 gives a row of 256 bytes. A failed
    // write exits with 1, bad arguments with 2.
    if (!stbi_write_png(argv[2], icon.width, icon.height, 4, icon.rgba.data(), icon.width * 4)) {
        std::fprintf(stderr, "longshot_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
