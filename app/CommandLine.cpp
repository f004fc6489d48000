#include "app/CommandLine.h"

#include "core/LabelText.h"
#include "core/SaveKeys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace {

// The options of one group exclude each other: a command line names at most one of them, once.
enum class Group { None, Selection, Limit, Count };

// --size fills two fields from one value.
struct SizeFields {
    int CommandLine::*width;
    int CommandLine::*height;
};

// Where an option's value goes. The field's type is the option's kind: a bool is a switch that
// takes no value, a number is read whole and checked against the option's range, a string is
// taken as it is (or only from the option's choices), a size is two numbers in the range.
using Field = std::variant<bool CommandLine::*, int CommandLine::*, long CommandLine::*,
    uint64_t CommandLine::*, double CommandLine::*, std::string CommandLine::*, SizeFields>;

struct Range {
    double min = 0;
    double max = std::numeric_limits<double>::infinity();
};

constexpr Range kNotNegative {};
constexpr Range kWindowSide {64, 16384};
constexpr Range kStages {0, LabelText::kStageCount - 1};
constexpr Range kRenderScales {SaveKeys::kRenderScaleRange.min, SaveKeys::kRenderScaleRange.max};

struct Option {
    std::string_view name;
    // What the usage calls the value; empty for a switch.
    std::string_view value;
    Field field;
    std::string_view help;
    Group group = Group::None;
    Range range = {};
    std::span<const std::string_view> choices = {};
    std::string_view alias = {};
};

constexpr std::array<std::string_view, 4> kAutoplayModes {"win", "miss", "idle", "random"};

// In the order the usage lists them; the options of a group stand together.
constexpr std::array kOptions {
    Option {"--headless", "", &CommandLine::headless,
        "run without a window, a fixed 1/60 s frame as fast as possible"},
    Option {"--scene", "N", &CommandLine::scene,
        "start in scene N (0 splash, 1 menu, 2.. the stages)", Group::Selection, kNotNegative},
    Option {"--stage", "S", &CommandLine::stage, "play stage S (0-19) as if chosen in the menu",
        Group::Selection, kStages},
    Option {
        "--scene-file", "PATH", &CommandLine::sceneFile, "run the scene in PATH", Group::Selection},
    Option {"--replay", "FILE", &CommandLine::replay,
        "play the run recorded in FILE again, its stage, seed and input"},
    Option {"--record", "FILE", &CommandLine::record,
        "write the run of --stage to FILE as a replay (the last one of each stage is kept in the "
        "data folder anyway)"},
    Option {"--seconds", "S", &CommandLine::seconds, "stop after S seconds of game time",
        Group::Limit, kNotNegative},
    Option {
        "--frames", "N", &CommandLine::frames, "stop after N frames", Group::Limit, kNotNegative},
    Option {"--seed", "N", &CommandLine::seed, "seed of the random source (default 1)", Group::None,
        kNotNegative},
    Option {"--data-dir", "DIR", &CommandLine::dataDir,
        "folder of the save store (default $XDG_DATA_HOME/longshot)"},
    Option {"--scenes-dir", "DIR", &CommandLine::scenesDir,
        "folder of the scene files (default: the game's own)"},
    Option {"--autoplay", "MODE", &CommandLine::autoplay,
        "a player drives the controls: win, miss (one shot at the sky), idle or random (presses "
        "anything on screen, from the seed)",
        Group::None, {}, kAutoplayModes},
    Option {"--screenshot", "PNG", &CommandLine::screenshot,
        "(window) write the last frame drawn to PNG"},
    Option {"--stats", "", &CommandLine::stats,
        "print the frames' logic and physics time (median, 95th percentile, max); in the window "
        "also the whole frame's and the draws"},
    Option {"--progress", "", &CommandLine::progress,
        "(headless) print the frame, game time and memory in use to stderr each second of game "
        "time"},
    Option {"--size", "WxH", SizeFields {&CommandLine::width, &CommandLine::height},
        "(window) window size in pixels (default 1280x720)", Group::None, kWindowSide},
    Option {"--render-scale", "F", &CommandLine::renderScale,
        "(window) draw the world at F of the window's size, the UI at full size (default: the "
        "stored setting)",
        Group::None, kRenderScales},
    Option {"--fullscreen", "", &CommandLine::fullscreen,
        "(window) start in full screen (F11 toggles)"},
    Option {"--verbose", "", &CommandLine::verbose,
        "also print the log's debug lines (for chasing a fault)"},
    Option {"--check-scenes", "", &CommandLine::checkScenes,
        "load and run every shipped scene headless, report, and exit"},
    Option {
        "--help", "", &CommandLine::help, "print this text and exit", Group::None, {}, {}, "-h"},
    Option {"--version", "", &CommandLine::version, "print the version and exit"},
};

const Option* find(std::string_view arg)
{
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
        [&](const Option& o) { return o.name == arg || (!o.alias.empty() && o.alias == arg); });
    return it == kOptions.end() ? nullptr : &*it;
}

bool takesValue(const Option& o)
{
    return !std::holds_alternative<bool CommandLine::*>(o.field);
}

// The whole text as a plain decimal number, or false: one reading for every numeric option, so
// that none takes a space, a sign '+', hexadecimal or an infinity that another refuses.
template <class T>
bool parseNumber(std::string_view text, T& out)
{
    T value {};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return false;
    out = value;
    return true;
}

template <class T>
bool inRange(T value, const Range& range)
{
    return static_cast<double>(value) >= range.min && static_cast<double>(value) <= range.max;
}

// "a, b or c"
std::string listed(std::span<const std::string_view> words, const char* last)
{
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? last : ", ";
        text += words[i];
    }
    return text;
}

// Puts the option's value into its field; false with `error` set when the text is not one.
class Store {
public:
    Store(const Option& option, std::string_view text, CommandLine& c, std::string& error)
        : option_(option)
        , text_(text)
        , c_(c)
        , error_(error)
    { }

    bool operator()(bool CommandLine::*field) const
    {
        c_.*field = true;
        return true;
    }

    bool operator()(std::string CommandLine::*field) const
    {
        // An empty name would silently stand for the default.
        if (text_.empty())
            return refuse(std::string(option_.name) + " needs a value that is not empty");
        const auto& choices = option_.choices;
        if (!choices.empty() && std::find(choices.begin(), choices.end(), text_) == choices.end())
            return refuse(std::string(option_.name) + " takes " + listed(choices, " or "));
        c_.*field = text_;
        return true;
    }

    bool operator()(SizeFields fields) const
    {
        const size_t x = text_.find('x');
        int width = 0, height = 0;
        if (x == std::string_view::npos || !parseNumber(text_.substr(0, x), width)
            || !parseNumber(text_.substr(x + 1), height) || !inRange(width, option_.range)
            || !inRange(height, option_.range))
            return refuse(quoted() + " is not a size like 1280x720");
        c_.*fields.width = width;
        c_.*fields.height = height;
        return true;
    }

    template <class T>
    bool operator()(T CommandLine::*field) const
    {
        T value {};
        if (!parseNumber(text_, value))
            return refuse(quoted() + " is not a valid number");
        if (!inRange(value, option_.range))
            return refuse(quoted() + outOfRange());
        c_.*field = value;
        return true;
    }

private:
    std::string quoted() const
    {
        return std::string(option_.name) + ": \"" + std::string(text_) + "\"";
    }

    // The refusal names a range with an upper end; a negative count is not a valid number.
    std::string outOfRange() const
    {
        const Range& range = option_.range;
        if (std::isinf(range.max))
            return " is not a valid number";
        std::string text = " is not between ";
        text += shortest(range.min);
        text += " and ";
        text += shortest(range.max);
        return text;
    }

    // 19 for 19, 0.25 for 0.25: as the player would write the bound.
    static std::string shortest(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    bool refuse(std::string reason) const
    {
        error_ = std::move(reason);
        return false;
    }

    const Option& option_;
    std::string_view text_;
    CommandLine& c_;
    std::string& error_;
};

using GroupUses = std::array<int, static_cast<size_t>(Group::Count)>;

bool atMostOneOf(Group group, const GroupUses& uses, std::string& error)
{
    if (uses[static_cast<size_t>(group)] <= 1)
        return true;
    std::vector<std::string_view> names;
    for (const Option& o : kOptions)
        if (o.group == group)
            names.push_back(o.name);
    error = "choose one of " + listed(names, " and ");
    return false;
}

// Reads the option at argv[i] and its value, if it takes one; `i` ends on the last word read.
bool readOption(
    int argc, const char* const* argv, int& i, CommandLine& c, GroupUses& uses, std::string& error)
{
    const std::string_view arg = argv[i];
    const Option* option = find(arg);
    if (!option) {
        error = "unknown argument \"" + std::string(arg) + "\"";
        return false;
    }
    std::string_view value;
    if (takesValue(*option)) {
        if (i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        value = argv[++i];
    }
    if (!std::visit(Store(*option, value, c, error), option->field))
        return false;
    ++uses[static_cast<size_t>(option->group)];
    return true;
}

constexpr std::string_view kUsageStart = "usage: longshot ";
constexpr size_t kUsageWidth = 80;

std::string synopsisEntry(const Option& o)
{
    return o.value.empty() ? std::string(o.name) : std::string(o.name) + " " + std::string(o.value);
}

// "[--a] [--b N | --c S] ...", wrapped under its first entry.
std::string synopsis()
{
    std::vector<std::string> entries;
    for (size_t i = 0; i < kOptions.size(); ++i) {
        // Appended rather than "[" + ...: GCC 12 warns falsely of overlapping copies there.
        std::string entry(1, '[');
        entry += synopsisEntry(kOptions[i]);
        const Group group = kOptions[i].group;
        while (group != Group::None && i + 1 < kOptions.size() && kOptions[i + 1].group == group)
            entry += " | " + synopsisEntry(kOptions[++i]);
        entries.push_back(entry + "]");
    }
    std::string text(kUsageStart);
    size_t lineStart = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && text.size() - lineStart + 1 + entries[i].size() > kUsageWidth) {
            lineStart = text.size() + 1;
            text += "\n" + std::string(kUsageStart.size(), ' ');
        } else if (i > 0) {
            text += " ";
        }
        text += entries[i];
    }
    return text + "\n";
}

std::string listEntry(const Option& o)
{
    std::string entry = synopsisEntry(o);
    if (!o.alias.empty())
        entry += ", " + std::string(o.alias);
    return entry;
}

// One line an option, the help texts in one column.
std::string optionList()
{
    size_t column = 0;
    for (const Option& o : kOptions)
        column = std::max(column, listEntry(o).size() + 1);
    std::string text;
    for (const Option& o : kOptions) {
        std::string entry = listEntry(o);
        entry.resize(column, ' ');
        text += "  " + entry + std::string(o.help) + "\n";
    }
    return text;
}

} // namespace

std::string CommandLine::usage()
{
    return synopsis() + "\n" + optionList();
}

std::vector<std::string> CommandLine::optionNames()
{
    std::vector<std::string> names;
    for (const Option& o : kOptions)
        names.emplace_back(o.name);
    return names;
}

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv, std::string& error)
{
    CommandLine c;
    GroupUses uses {};
    for (int i = 1; i < argc; ++i)
        if (!readOption(argc, argv, i, c, uses, error))
            return std::nullopt;
    if (!atMostOneOf(Group::Selection, uses, error))
        return std::nullopt;
    if (c.headless && !c.screenshot.empty()) {
        error = "--screenshot needs the window (drop --headless)";
        return std::nullopt;
    }
    if (!atMostOneOf(Group::Limit, uses, error))
        return std::nullopt;
    // The picture is of the last frame: without a limit there is none.
    if (!c.screenshot.empty() && c.frames < 0 && c.seconds < 0) {
        error = "--screenshot needs --frames or --seconds";
        return std::nullopt;
    }
    if (!c.record.empty() && c.stage < 0) {
        error = "--record needs --stage";
        return std::nullopt;
    }
    if (!c.replay.empty()
        && (uses[static_cast<size_t>(Group::Selection)] > 0 || !c.autoplay.empty())) {
        error = "--replay plays the recorded stage and input: drop --scene, --stage, --scene-file "
                "and --autoplay";
        return std::nullopt;
    }
    return c;
}
