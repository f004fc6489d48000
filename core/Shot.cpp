/*
 * Takes an aimed miss's straight-line length and names its larger part, ties counting as vertical.
 */
#include "core/Shot.h"

#include <cmath>

float Shot::missBy() const
{
    return std::hypot(missUp, missRight);
}

const char* Shot::missDirection() const
{
    if (std::abs(missUp) >= std::abs(missRight))
        return missUp < 0.0f ? "low" : "high";
    return missRight < 0.0f ? "left" : "right";
}
