/*
 * Turns shots into table cells and into one sentence of advice. The range, time and drop cells
 * show a dash when the range is not positive. The advice branches on what was struck; an aimed
 * miss is then put down to bullet drop, to sway or to plain aim, in that order. For a lost mission
 * one shot is picked from the list and explained by the same why() that serves single shots.
 */
#include "core/ShotWords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kCentimetresPerMetre = 100.0f;
// The sway (degrees a frame) below which the scope counts as steady.
constexpr float kSteadySway = 0.001f;
// A low miss is the drop's doing when the bullet fell at least this share of the miss.
constexpr float kDropShareOfLowMiss = 0.5f;
// The cells of a shot with no range, which has no time or drop either.
constexpr const char* kUnmeasured = "-";

int centimetres(float metres)
{
    // Rounds to the nearest: 0.617 m gives 62, where a bare cast would cut it to 61.
    return static_cast<int>(std::lround(metres * kCentimetresPerMetre));
}

int wholeMetres(float metres)
{
    return static_cast<int>(std::lround(metres));
}

// A miss is never "by 0 cm": the bullet did not touch the zone.
std::string missCentimetres(const Shot& shot)
{
    return std::to_string(std::max(centimetres(shot.missBy()), 1)) + " cm";
}

std::string metres(float value)
{
    return std::to_string(wholeMetres(value)) + " m";
}

// Expects one of the four words of missDirection(); anything but low, high or left is answered as
// right.
const char* opposite(const std::string& direction)
{
    if (direction == "low")
        return "higher";
    if (direction == "high")
        return "lower";
    return direction == "left" ? "further right" : "further left";
}

// A held breath rules sway out, whatever the figure.
bool swaying(const Shot& shot)
{
    return !shot.breathHeld && shot.sway > kSteadySway;
}

std::string whyBystander(const Shot& shot)
{
    std::string s = "You hit a bystander in the ";
    s.append(shot.zone).append(" at ").append(metres(shot.range));
    s.append(". Wait until nobody is near your line of fire.");
    return s;
}

std::string whyTargetHit(const Shot& shot)
{
    std::string s;
    if (!shot.killed) {
        s = "Hit in the ";
        s.append(shot.zone).append(" at ").append(metres(shot.range));
        return s.append(", but not enough to stop him. Aim for the head.");
    }
    s = shot.zone;
    // An empty zone has no first letter to raise. The cast to unsigned char is needed because
    // toupper is undefined for negative values other than EOF.
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    s.append(" shot at ").append(metres(shot.range)).append(": the bullet dropped ");
    return s.append(std::to_string(centimetres(shot.drop))).append(" cm on its way.");
}

// With missUp -0.42 and missRight 0.1 the miss is 0.43 m, low. Half of that is about 0.22, so a
// drop of 0.61 takes the blame, while a drop of 0.1 leads to the plain "Aim a little higher."
std::string whyAimedMiss(const Shot& shot)
{
    const std::string direction = shot.missDirection();
    std::string s = "Missed by ";
    s.append(missCentimetres(shot)).append(" ").append(direction);
    if (direction == "low" && shot.drop >= kDropShareOfLowMiss * shot.missBy()) {
        s.append(": the bullet dropped ").append(std::to_string(centimetres(shot.drop)));
        s.append(" cm over ").append(metres(shot.range));
        return s.append(". Aim a little higher.");
    }
    s.append(" at ").append(metres(shot.range));
    // Sway is blamed for high and sideways misses; a low one with too little drop falls through to
    // the aiming advice.
    if (direction != "low" && swaying(shot))
        return s.append(": the scope was swaying. Hold your breath before you fire.");
    return s.append(". Aim a little ").append(opposite(direction)).append(".");
}

} // namespace

namespace ShotWords {

std::string range(const Shot& shot)
{
    return shot.range > 0.0f ? metres(shot.range) : kUnmeasured;
}

std::string flightTime(const Shot& shot)
{
    if (shot.range <= 0.0f)
        return kUnmeasured;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(shot.flightTime));
    return text;
}

std::string drop(const Shot& shot)
{
    if (shot.range <= 0.0f)
        return kUnmeasured;
    return std::to_string(centimetres(shot.drop)) + " cm";
}

std::string where(const Shot& shot)
{
    switch (shot.struck) {
    case Shot::Struck::Target:
        return shot.zone;
    case Shot::Struck::Bystander:
        return "bystander";
    case Shot::Struck::Miss:
        break;
    }
    if (!shot.aimed)
        return "missed";
    return missCentimetres(shot) + " " + shot.missDirection();
}

std::string why(const Shot& shot)
{
    switch (shot.struck) {
    case Shot::Struck::Target:
        return whyTargetHit(shot);
    case Shot::Struck::Bystander:
        return whyBystander(shot);
    case Shot::Struck::Miss:
        break;
    }
    if (!shot.aimed)
        return "The shot went nowhere near a target. Put the crosshair on him before you fire.";
    return whyAimedMiss(shot);
}

std::string whyFailed(const std::vector<Shot>& shots)
{
    // Needs its own answer: with no shots both searches below would find nothing and the result
    // would be empty.
    if (shots.empty())
        return "You did not fire a shot.";
    const auto bystander = std::find_if(shots.begin(), shots.end(),
        [](const Shot& shot) { return shot.struck == Shot::Struck::Bystander; });
    if (bystander != shots.end())
        return why(*bystander);
    // Searches from the back, so it stops at the latest shot that missed, or left its target
    // alive.
    const auto telling = std::find_if(shots.rbegin(), shots.rend(),
        [](const Shot& shot) { return shot.struck != Shot::Struck::Target || !shot.killed; });
    return telling == shots.rend() ? std::string() : why(*telling);
}

} // namespace ShotWords
