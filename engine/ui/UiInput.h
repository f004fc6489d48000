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
    };

    // Buttons whose keys went down this frame are tapped.
    static void pressKeys(Scene& scene, const Input& input);
    static void release(UiButton& button, const glm::vec2& point, const glm::ivec2& screen);
    const Press* find(long pointer) const;
    void forget(long pointer);

    std::vector<Press> presses_;
};
