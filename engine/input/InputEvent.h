#pragma once

#include <glm/vec2.hpp>

// One call a front end made on Input, as plain data: what a recorder keeps of a run and what a
// replay feeds again, in the same order, to reach the same state.
struct InputEvent {
    enum class Kind {
        Key,
        MouseMove,
        MouseButton,
        Wheel,
        FingerDown,
        FingerMove,
        FingerUp,
        PadButton,
        PadAxis,
        PadRemoved,
        ReleaseAll,
    };
    Kind kind = Kind::Key;
    // The key, mouse button, pad button or pad axis, as its enum's number.
    int code = 0;
    // A finger's id.
    long id = 0;
    bool down = false;
    glm::vec2 position {0.0f};
    glm::vec2 delta {0.0f};
    // Wheel steps, or an axis's value.
    float value = 0.0f;

    bool operator==(const InputEvent&) const = default;
};
