#include "engine/core/Log.h"

#include <cstdio>

void Log::write(std::string_view line)
{
    // A long run that logs every frame must not grow without bound.
    constexpr size_t kMaxKept = 10000;
    if (lines_.size() >= kMaxKept)
        lines_.erase(lines_.begin(), lines_.begin() + kMaxKept / 2);
    lines_.emplace_back(line);
    if (echo_)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::debug(std::string_view line)
{
    if (verbose_)
        write(line);
}
