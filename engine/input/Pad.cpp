/*
 * Gives a pad button its short label from a table in the enum's order, or "?" for a number outside
 * it.
 */
#include "engine/input/Pad.h"

#include <array>

namespace {
constexpr std::array<std::string_view, static_cast<size_t>(PadButton::Count)> kNames
    = {"A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Start", "Back"};
} // namespace

std::string_view padButtonName(PadButton button)
{
    const auto i = static_cast<size_t>(button);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}
