#pragma once

#include "engine/core/Rect.h"
#include "engine/input/Input.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Behaviour;
class Scene;
class TouchButton;
class TouchPad;

// The on-screen touch controls, queried by control name: buttons, touch pads and taps laid out
// by the scene's TouchButton and TouchPad behaviours. Updated by the engine at the start of
// every frame from the frame's input.
//
// Each finger (and the left mouse button, which acts as one) belongs to the control it went
// down on until it lifts, so one finger can aim on a pad while another holds the fire button.
// A finger that went down outside every control, or on the UI (see UiInput), presses nothing.
// Where controls overlap, the one drawn on top (UiInput::screenOrder) takes the finger.
// Controls that share a name act as one: held while any of them is. On a desktop the keys a
// TouchButton lists, or those of its binding (and the binding's pad button), hold it too, and
// a mouse-look TouchPad follows plain mouse motion.
class TouchControls {
public:
    void update(Scene& scene, const Input& input, const glm::ivec2& screen);
    // Engine only: takes a newly loaded scene's controls with its load, once its behaviours
    // have loaded, so that its first frame (often that of the first shot) does not look for
    // them; update() does it itself for a scene it has not seen.
    void prepare(Scene& scene) { beginScene(scene); }

    // Whether the control went down, is held or came up this frame.
    bool buttonDown(std::string_view name) const;
    bool buttonHeld(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    // True in the one frame a tap on the control completed.
    bool tapped(std::string_view name) const;
    // "Horizontal" (positive right) or "Vertical" (positive up): the drag on the pad this
    // frame in canvas pixels times its sensitivity.
    float axis(std::string_view name, std::string_view axisName) const;

    // A disabled control reports nothing and lets go of its fingers. Every control of a newly
    // loaded scene starts enabled.
    void setEnabled(std::string_view name, bool enabled);
    // False for a disabled name and for a name no control of the scene has.
    bool enabled(std::string_view name) const;

    // A tap: down and up inside the control within this much unscaled time...
    static constexpr double kTapSeconds = 0.3;
    // ...having strayed at most this far from where it went down, in canvas pixels.
    static constexpr float kTapSlop = 20.0f;

private:
    // A TouchButton or TouchPad of the scene, kept from one change of the scene to the next.
    struct Candidate {
        Behaviour* behaviour;
        const TouchButton* button;
        const TouchPad* pad;
    };
    struct Control {
        std::string name;
        Behaviour* behaviour;
        const TouchButton* button;
        const TouchPad* pad;
        Rect rect;
        float scale;
    };
    struct Finger {
        long id = 0;
        // Empty for a finger that presses nothing (or whose control went away).
        Ref<Behaviour> owner;
        // It went down on the UI, which has it.
        bool ui = false;
        glm::vec2 start {0.0f};
        double startTime = 0.0;
        // The farthest it went from start, in canvas pixels: a tap barely moves.
        float travel = 0.0f;
    };
    struct State {
        bool held = false;
        bool wasHeld = false;
        // A finger or key went down on it this frame: with one that came up in the same
        // frame, it was never seen held and still went down and up.
        bool pressed = false;
        bool down = false;
        bool up = false;
        bool tapped = false;
        glm::vec2 drag {0.0f};
    };

    void beginScene(Scene& scene);
    void collectCandidates(const Scene& scene);
    void collectControls(const Scene& scene, const glm::ivec2& screen);
    void addControl(const Candidate& candidate, const glm::ivec2& screen);
    void track(const Scene& scene, const Input& input, const glm::ivec2& screen);
    Finger newFinger(
        const Scene& scene, const Input::Touch& touch, const glm::ivec2& screen, double now) const;
    void follow(Finger& finger, const Input::Touch& touch, bool began, double now);
    void readKeys(const Input& input);
    static void readBinding(const TouchButton& button, const Input& input, State& s);
    void lookWithMouse(const Input& input);
    const Control* topmostAt(const glm::vec2& point) const;
    const Control* controlOf(const Finger& finger) const;
    const Finger* findFinger(long id) const;
    bool isDisabled(std::string_view name) const { return disabled_.find(name) != disabled_.end(); }
    const State* stateOf(std::string_view name) const;

    // The template holder lives exactly as long as its scene, so its life token tells a new
    // scene from the old one even where the new one reuses the old one's address.
    std::shared_ptr<const bool> sceneLife_;
    // The scene's controls in screen order, drawn again only when the scene changes.
    std::vector<Candidate> candidates_;
    uint64_t candidatesAt_ = 0;
    std::vector<Control> controls_;
    std::vector<Finger> fingers_;
    std::map<std::string, State, std::less<>> states_;
    std::set<std::string, std::less<>> disabled_;
};
