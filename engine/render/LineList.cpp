#include "engine/render/LineList.h"

#include <algorithm>

void LineList::add(const glm::vec3& from, const glm::vec3& to, float width, const Color& color,
    float lifetime, double now)
{
    // A one-frame line expires at the start of the next frame, whose time is later than now.
    lines_.push_back({from, to, std::max(width, 0.0f), color, now + std::max(lifetime, 0.0f)});
}

void LineList::expire(double now)
{
    std::erase_if(lines_, [now](const Line& l) { return l.expires < now; });
}
