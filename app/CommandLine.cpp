#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

template <class T>
bool parseNumber(std::string_view text, T& out)
{
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            const double v = std::stod(std::string(text), &used);
            if (used != text.size() || !std::isfinite(v))
                return false;
            out = static_cast<T>(v);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    } else {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

bool parseSize(std::string_view text, int& width, int& height, std::string& error)
{
    const size_t x = text.find('x');
    if (x == std::string_view::npos || !parseNumber(text.substr(0, x), width)
        || !parseNumber(text.substr(x + 1), height) || width < 64 || height < 64 || width > 16384
        || height > 16384) {
        error = "--size: \"" + std::string(text) + "\" is not a size like 1280x720";
        return false;
    }
    return true;
}

} // namespace

const char* CommandLine::usage()
{
    return "usage: longshot [--headless] [--scene N | --stage S | --scene-file PATH]\n"
           "                [--seconds S | --frames N] [--seed N] [--data-dir DIR]\n"
           "                [--scenes-dir DIR] [--check-scenes] [--help] [--version]\n"
           "\n"
           "  --headless        run without a window, a fixed 1/60 s frame as fast as possible\n"
           "  --scene N         start in scene N (0 splash, 1 menu, 2.. the stages)\n"
           "  --stage S         play stage S (0-19) as if chosen in the menu\n"
           "  --scene-file PATH run the scene in PATH\n"
           "  --seconds S       stop after S seconds of game time\n"
           "  --frames N        stop after N frames\n"
           "  --seed N          seed of the random source (default 1)\n"
           "  --data-dir DIR    folder of the save store (default $XDG_DATA_HOME/longshot)\n"
           "  --scenes-dir DIR  folder of the scene files (default: the game's own)\n"
           "  --autoplay MODE   a player drives the controls: win, miss (one shot at the sky) or "
           "idle\n"
           "  --screenshot PNG  (window) write the last frame drawn to PNG\n"
           "  --stats           (window) print median and 95th-percentile frame time and draws\n"
           "  --size WxH        (window) window size in pixels (default 1280x720)\n"
           "  --fullscreen      (window) start in full screen (F11 toggles)\n"
           "  --check-scenes    load and run every shipped scene headless, report, and exit\n";
}

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv, std::string& error)
{
    CommandLine c;
    int selections = 0;
    int limits = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](auto& out, auto min) {
            std::string_view text;
            if (!value(text))
                return false;
            if (!parseNumber(text, out) || out < min) {
                error = std::string(arg) + ": \"" + std::string(text) + "\" is not a valid number";
                return false;
            }
            return true;
        };
        std::string_view text;
        bool ok = true;
        if (arg == "--headless")
            c.headless = true;
        else if (arg == "--check-scenes")
            c.checkScenes = true;
        else if (arg == "--help" || arg == "-h")
            c.help = true;
        else if (arg == "--version")
            c.version = true;
        else if (arg == "--scene")
            ok = number(c.scene, 0), ++selections;
        else if (arg == "--stage")
            ok = number(c.stage, 0), ++selections;
        else if (arg == "--scene-file")
            ok = value(text), c.sceneFile = text, ++selections;
        else if (arg == "--seconds")
            ok = number(c.seconds, 0.0), ++limits;
        else if (arg == "--frames")
            ok = number(c.frames, 0L), ++limits;
        else if (arg == "--seed")
            ok = number(c.seed, uint64_t {0});
        else if (arg == "--data-dir")
            ok = value(text), c.dataDir = text;
        else if (arg == "--scenes-dir")
            ok = value(text), c.scenesDir = text;
        else if (arg == "--autoplay") {
            ok = value(text);
            c.autoplay = text;
            if (ok && text != "win" && text != "miss" && text != "idle") {
                error = "--autoplay takes win, miss or idle";
                return std::nullopt;
            }
        } else if (arg == "--screenshot")
            ok = value(text), c.screenshot = text;
        else if (arg == "--stats")
            c.stats = true;
        else if (arg == "--fullscreen")
            c.fullscreen = true;
        else if (arg == "--size")
            ok = value(text) && parseSize(text, c.width, c.height, error);
        else {
            error = "unknown argument \"" + std::string(arg) + "\"";
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }
    if (selections > 1) {
        error = "choose one of --scene, --stage and --scene-file";
        return std::nullopt;
    }
    if (c.headless && (!c.screenshot.empty() || c.stats)) {
        error = "--screenshot and --stats need the window (drop --headless)";
        return std::nullopt;
    }
    if (limits > 1) {
        error = "choose one of --seconds and --frames";
        return std::nullopt;
    }
    return c;
}
