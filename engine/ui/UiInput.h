#pragma once

#include "engine/scene/Ref.h"

#include <glm/vec2.hpp>
#include <vector>

class Behaviour;
class Input;
class Scene;
class SceneObject;
class UiButton;

// Taps and clicks on the scene's UI: a press and release inside a UiButton runs it, a drag on
// a UiSlider moves its value. Updated by the engine at the start of every frame.
//
// A button runs only for a pointer that went down on it while it was on screen and taking
// presses (UiButton::ignoreFor), and that lifts on it while nothing has come over it: a finger
// that was down before a panel opened, or that a panel opened over, presses nothing in it.
//
// Pointers (fingers and the left mouse button) are shared with the touch controls by one rule:
// the UI chooses first. A pointer that goes down on an active UiButton or UiSlider (interactable
// or not: a greyed button still covers what is under it) belongs to the UI until it lifts, and
// the touch controls never see it; every other pointer is theirs. Both sides decide with
// claims() on where the pointer went down, so the order of their updates does not matter.
class UiInput {
public:
    void update(Scene& scene, const Input& input, const glm::ivec2& screen);

    // Whether a pointer going down at `point` is the UI's.
    static bool claims(const Scene& scene, const glm::vec2& point, const glm::ivec2& screen);
    // The active objects the scene's canvases draw, in the order they are drawn, bottom first
    // (UiDrawOrder). Of two overlapping objects the later one is on top.
    static std::vector<SceneObject*> canvasOrder(const Scene& scene);
    // The same after the active objects outside any canvas (which a touch control may be: it
    // then covers the whole screen, beneath every canvas).
    static std::vector<SceneObject*> screenOrder(const Scene& scene);

private:
    struct Press {
        long pointer;
        // The UiButton or UiSlider it went down on; empty for a pointer that missed the UI,
        // which stays tracked so that it cannot become the UI's by sliding onto it.
        Ref<Behaviour> target;
        // Whether lifting it may run its button: false for a press that went down during the
        // button's ignoreFor.
        bool armed;
    };

    // Buttons whose keys went down this frame are tapped if a finger could tap them: on a
    // canvas, on screen and on top at their centre (not under a panel).
    static void pressKeys(Scene& scene, const Input& input, const glm::ivec2& screen);
    // A pointer `pointer` that went down at `point` at real time `now`.
    static Press pressAt(const Scene& scene, long pointer, const glm::vec2& point,
        const glm::ivec2& screen, double now);
    static void release(
        const Scene& scene, UiButton& button, const glm::vec2& point, const glm::ivec2& screen);
    const Press* find(long pointer) const;
    void forget(long pointer);

    std::vector<Press> presses_;
};
