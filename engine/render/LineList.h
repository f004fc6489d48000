#pragma once

#include "engine/core/Color.h"

#include <glm/vec3.hpp>
#include <vector>

// Thin lines in the world with a lifetime in scaled game time (tracers, the enemy sniper's
// laser). Belongs to a scene and goes with it.
class LineList {
public:
    struct Line {
        glm::vec3 from;
        glm::vec3 to;
        // Width in pixels on screen.
        float width;
        Color color;
        double expires;
    };

    // A lifetime of 0 or less draws the line for the current frame only.
    void add(const glm::vec3& from, const glm::vec3& to, float width, const Color& color,
        float lifetime, double now);
    // Drops lines whose time is over; the engine calls it at the start of every frame.
    void expire(double now);
    const std::vector<Line>& lines() const { return lines_; }

private:
    std::vector<Line> lines_;
};
