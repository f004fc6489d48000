#pragma once

#include <optional>
#include <string_view>

// The keys the game binds. Scene files name them as written here ("Space", "B", "Escape").
enum class Key {
    Space,
    Escape,
    Enter,
    LeftShift,
    RightShift,
    Tab,
    A,
    B,
    C,
    D,
    E,
    F,
    N,
    Q,
    R,
    S,
    V,
    W,
    X,
    Z,
    Up,
    Down,
    Left,
    Right,
    Plus,
    Minus,
    F11,
    // The rest of the letters and the digits, for the player's own keys.
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    O,
    P,
    T,
    U,
    Y,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Count
};

std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);
