#pragma once

#include "engine/core/Rect.h"

#include <glm/vec2.hpp>

class Overlay;
class SceneObject;

// Screen rectangles of UI objects, from their UiRects up to their canvas.
class UiLayout {
public:
    // The rectangle of `object` on a screen of `screen` pixels; the whole screen for a canvas
    // or an object outside any canvas.
    static Rect rectOf(const SceneObject& object, const glm::ivec2& screen);
    // Canvas pixels to screen pixels for the canvas `object` is under (1 outside a canvas).
    static float scaleOf(const SceneObject& object, const glm::ivec2& screen);
    // Canvas pixels to screen pixels for a canvas written for `referenceHeight` on a screen of
    // `screen` pixels; texts drawn on the overlay use it to grow and shrink with the canvases.
    static float canvasScale(float referenceHeight, const glm::ivec2& screen);
    // The scale of the overlay's texts, written for the canvases' default reference height.
    static float overlayScale(const Overlay& overlay);
    // A font size written for the reference height, on a screen of that scale: at least 1.
    static int scaledFont(float size, float scale);
    // Where controls and texts must stay on a screen of `screen` pixels: clear of a phone's
    // rounded corners and of the bezel's edge, where a thumb cannot press. In screen pixels
    // rather than canvas pixels, because the overlay's texts are placed in pixels too.
    static Rect safeArea(const glm::ivec2& screen);

    static constexpr float kSafeMargin = 16.0f;
};
