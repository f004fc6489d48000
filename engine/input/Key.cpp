/*
 * Converts keys to their names and back through one table indexed by the enum's number. Names are
 * matched letter for letter, so "space" finds no key.
 */
#include "engine/input/Key.h"

#include <array>

namespace {
// Must follow the order of Key, since a name's position is its key's number. The digits are named
// "0" to "9", not "Digit0".
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "Space",
    "Escape",
    "Enter",
    "LeftShift",
    "RightShift",
    "Tab",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "N",
    "Q",
    "R",
    "S",
    "V",
    "W",
    "X",
    "Z",
    "Up",
    "Down",
    "Left",
    "Right",
    "Plus",
    "Minus",
    "F11",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "O",
    "P",
    "T",
    "U",
    "Y",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
};
} // namespace

std::string_view keyName(Key key)
{
    const auto i = static_cast<size_t>(key);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<Key> keyFromName(std::string_view name)
{
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<Key>(i);
    return std::nullopt;
}
