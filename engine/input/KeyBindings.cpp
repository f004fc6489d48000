/*
 * Keeps a table of the game's controls and, for each KeyBindings object, the keys that now work
 * them. keys_ runs parallel to kControls, so a control's position in the table is also the place
 * of its keys. The constructor fills in the defaults, and read then changes them from a key file:
 * readLine parses one line and passes its keys to rebind. Lookups through find and keys need the
 * exact name, while names in the file match in either case.
 */
#include "engine/input/KeyBindings.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <initializer_list>

namespace {

// A key may serve more than one control: LeftShift works both holdBreath and boost, and rebind
// doesn't look for such overlaps.
const std::array<KeyBindings::Control, 19> kControls = {{
    {"fire", {Key::Space}, PadButton::RightTrigger, "pulls the trigger"},
    {"holdBreath", {Key::LeftShift, Key::RightShift, Key::B}, PadButton::A, "holds the breath"},
    {"zoomIn", {Key::Plus}, PadButton::RightShoulder, "zooms in a step"},
    {"zoomOut", {Key::Minus}, PadButton::LeftShoulder, "zooms out a step"},
    {"reload", {Key::R}, PadButton::X, "reloads"},
    {"nextRifle", {Key::Q}, PadButton::Y, "takes the next rifle of the rack"},
    {"pause", {Key::Escape}, PadButton::Start, "pauses, resumes, closes an advert"},
    {"visionAid", {Key::N}, std::nullopt,
        "turns the vision aid on and off, where a mission has one"},
    {"forward", {Key::W, Key::Up}, std::nullopt, "walks forward"},
    {"back", {Key::S, Key::Down}, std::nullopt, "walks back"},
    {"left", {Key::A, Key::Left}, std::nullopt, "walks left"},
    {"right", {Key::D, Key::Right}, std::nullopt, "walks right"},
    // Not Space, the fire key: a hop on every shot would throw the aim.
    {"jump", {Key::E}, std::nullopt, "jumps"},
    {"boost", {Key::LeftShift}, std::nullopt, "walks faster while held"},
    {"zeroUp", {Key::X}, std::nullopt, "moves the rifle's zeroing up"},
    {"zeroDown", {Key::Z}, std::nullopt, "moves the rifle's zeroing down"},
    {"zeroLeft", {Key::C}, std::nullopt, "moves the rifle's zeroing left"},
    {"zeroRight", {Key::V}, std::nullopt, "moves the rifle's zeroing right"},
    {"fullScreen", {Key::F11}, std::nullopt, "switches the window to and from full screen"},
}};

size_t indexOf(std::string_view control)
{
    const auto found = std::find_if(kControls.begin(), kControls.end(),
        [&](const KeyBindings::Control& c) { return c.name == control; });
    assert(found != kControls.end() && "a control of the table");
    return static_cast<size_t>(found - kControls.begin());
}

std::string_view trimmed(std::string_view s)
{
    // The cast matters: isspace is undefined for a negative char, which a byte of UTF-8 text can
    // be. The carriage return of a Windows line end counts as space and goes too.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameLetters(std::string_view a, std::string_view b)
{
    // With both ends given, equal is false for different lengths, so "Spac" doesn't match "Space".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

// Players write "space" as well as "Space".
std::optional<Key> keyNamed(std::string_view name)
{
    for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i)
        if (sameLetters(keyName(static_cast<Key>(i)), name))
            return static_cast<Key>(i);
    return std::nullopt;
}

const KeyBindings::Control* controlNamed(std::string_view name)
{
    for (const KeyBindings::Control& c : kControls)
        if (sameLetters(c.name, name))
            return &c;
    return nullptr;
}

// Appended, not added up: g++ 12 at -O3 warns wrongly about a literal plus a string.
std::string said(std::initializer_list<std::string_view> parts)
{
    std::string s;
    for (std::string_view p : parts)
        s.append(p);
    return s;
}

} // namespace

std::span<const KeyBindings::Control> KeyBindings::controls()
{
    return kControls;
}

const KeyBindings::Control* KeyBindings::find(std::string_view name)
{
    // The pointer is into the static table, so it outlives any KeyBindings; null means no such
    // control, which namesAControl relies on.
    for (const Control& c : kControls)
        if (c.name == name)
            return &c;
    return nullptr;
}

KeyBindings::KeyBindings()
{
    for (const Control& c : kControls)
        keys_.push_back(c.defaultKeys);
}

const std::vector<Key>& KeyBindings::keys(std::string_view control) const
{
    return keys_[indexOf(control)];
}

bool KeyBindings::binds(std::string_view control, Key key) const
{
    const std::vector<Key>& bound = keys(control);
    return std::find(bound.begin(), bound.end(), key) != bound.end();
}

void KeyBindings::rebind(std::string_view control, std::vector<Key> keys)
{
    assert(!keys.empty() && "a control keeps a key");
    // Replaces the list instead of adding to it: after "jump = G" the default E no longer jumps.
    keys_[indexOf(control)] = std::move(keys);
}

std::vector<std::string> KeyBindings::read(std::string_view text, std::string_view fileName)
{
    std::vector<std::string> problems;
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in a message is the line's place in the
        // file.
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a newline; then the whole rest is taken, and the emptied text
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Lines are applied one by one: a bad one doesn't stop those after it, and a later line
        // for the same control wins.
        const std::string problem = readLine(line);
        if (problem.empty())
            continue;
        std::string message(fileName);
        message += ':';
        message += std::to_string(number);
        message += ": ";
        message += problem;
        problems.push_back(std::move(message));
    }
    return problems;
}

std::string KeyBindings::readLine(std::string_view line)
{
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty())
        return {};
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return "no '=' between a control and its keys; the defaults are kept";
    const std::string_view name = trimmed(line.substr(0, equals));
    const Control* control = controlNamed(name);
    if (!control)
        return said({"unknown control \"", name, "\"; the defaults are kept"});
    // Gathered here and applied only at the end, so "fire = G, Foo" leaves the keys of "fire"
    // untouched, not half changed.
    std::vector<Key> keys;
    std::string_view rest = line.substr(equals + 1);
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view word = trimmed(rest.substr(0, comma));
        // Catches "fire =", "fire = G," and "fire = G,,H". It also means the list is not empty at
        // rebind, which asserts that.
        if (word.empty())
            return said(
                {"a key is missing for \"", control->name, "\"; its default keys are kept"});
        const std::optional<Key> key = keyNamed(word);
        if (!key)
            return said({"unknown key \"", word, "\" for \"", control->name,
                "\"; its default keys are kept"});
        keys.push_back(*key);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // Passes the table's own spelling, since the file may say "FIRE" and rebind needs the exact
    // name.
    rebind(control->name, std::move(keys));
    return {};
}
