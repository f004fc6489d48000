#pragma once

#include <glm/vec2.hpp>
#include <string_view>

class Input;
class Scene;

// The on-screen touch controls, queried by control name: buttons, touch pads and taps laid out
// by the scene's TouchButton and TouchPad behaviours. Updated by the engine at the start of
// every frame from the frame's input.
class TouchControls {
public:
    void update(Scene& scene, const Input& input, const glm::ivec2& screen);
};
