#pragma once

#include <glm/vec2.hpp>

class Input;
class Scene;

// Taps and clicks on the scene's UI: a press and release inside a UiButton runs it, a drag on
// a UiSlider moves its value. Updated by the engine at the start of every frame.
class UiInput {
public:
    void update(Scene& scene, const Input& input, const glm::ivec2& screen);
};
