#pragma once

#include "engine/input/Key.h"
#include "engine/input/Pad.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The game's controls by name ("fire", "reload", ...), each with the keys that work it and the
// pad button, if any, that works it too. The keys can be changed by the player; the pad's
// buttons are fixed.
class KeyBindings {
public:
    struct Control {
        std::string_view name;
        std::vector<Key> defaultKeys;
        std::optional<PadButton> pad;
        // For the README's table and the player.
        std::string_view what;
    };
    // Every control, in the order the README lists them.
    static std::span<const Control> controls();
    static const Control* find(std::string_view name);

    // The default keys of every control.
    KeyBindings();

    // The control is one of controls(): a name not in the table is a programmer's mistake.
    const std::vector<Key>& keys(std::string_view control) const;
    bool binds(std::string_view control, Key key) const;
    void rebind(std::string_view control, std::vector<Key> keys);

    // Applies a key file: one `control = key, key` a line, `#` starts a comment, blank lines
    // are skipped. A bad line leaves the keys as they were; what is wrong with it comes back,
    // one message a line ("keys.txt:3: unknown control \"fier\"").
    std::vector<std::string> read(std::string_view text, std::string_view fileName);

private:
    // Empty when the line was applied (or had nothing to apply).
    std::string readLine(std::string_view line);
    std::vector<std::vector<Key>> keys_;
};

// A scene-file check for a behaviour's `binding` field: empty, or a control of the table.
template <class T>
std::string namesAControl(const T& t)
{
    return t.binding.empty() || KeyBindings::find(t.binding) ? std::string()
                                                             : "names no control of the key table";
}
