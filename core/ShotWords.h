#pragma once

#include "core/Shot.h"

#include <string>
#include <vector>

// The debrief's words for shots: the cells of a row of the shot table and the sentence that
// tells a player, in his own terms, what became of a shot and what to do about it.
namespace ShotWords {

// "380 m"
std::string range(const Shot& shot);
// "0.45 s"
std::string flightTime(const Shot& shot);
// "98 cm"
std::string drop(const Shot& shot);
// "head", "bystander", "42 cm low" or "missed".
std::string where(const Shot& shot);

// One sentence about the shot, e.g. "Missed by 42 cm low: the bullet dropped 61 cm over 380 m.
// Aim a little higher."
std::string why(const Shot& shot);

// Why a failed mission's shots did not win it: about the shot that tells most (the first that
// hit a bystander, else the last that did not kill a target); empty when every shot killed
// its target and the mission was lost some other way.
std::string whyFailed(const std::vector<Shot>& shots);

} // namespace ShotWords
