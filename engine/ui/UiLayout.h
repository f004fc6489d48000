#pragma once

#include "engine/core/Rect.h"

#include <glm/vec2.hpp>

class SceneObject;

// Screen rectangles of UI objects, from their UiRects up to their canvas.
class UiLayout {
public:
    // The rectangle of `object` on a screen of `screen` pixels; the whole screen for a canvas
    // or an object outside any canvas.
    static Rect rectOf(const SceneObject& object, const glm::ivec2& screen);
    // Canvas pixels to screen pixels for the canvas `object` is under (1 outside a canvas).
    static float scaleOf(const SceneObject& object, const glm::ivec2& screen);
};
