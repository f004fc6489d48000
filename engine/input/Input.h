#pragma once

#include "engine/input/InputEvent.h"
#include "engine/input/Key.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/Pad.h"

#include <array>
#include <functional>
#include <glm/vec2.hpp>
#include <limits>
#include <vector>

// What the player did this frame: keys, the mouse, fingers and a game controller. A front end (the
// window, or a test) feeds events between frames; the engine starts each frame by reading them,
// then beginFrame clears the one-frame edges for the next one. Positions are pixels from the
// top-left corner of the screen.
class Input {
public:
    enum class Phase { Began, Moved, Stationary, Ended };
    struct Touch {
        long id;
        glm::vec2 position;
        // Movement since the previous frame; for a touch that began this frame, since it began
        // (so position - delta is where it went down).
        glm::vec2 delta;
        Phase phase;
    };
    // The id the left mouse button has among pointers(); no finger has it.
    static constexpr long kMouseId = std::numeric_limits<long>::min();

    // Events, from the front end.
    void keyEvent(Key key, bool down);
    void mouseMoved(const glm::vec2& position, const glm::vec2& delta);
    void mouseButton(int button, bool down, const glm::vec2& position);
    void wheel(float steps);
    void fingerDown(long id, const glm::vec2& position);
    void fingerMoved(long id, const glm::vec2& position);
    void fingerUp(long id, const glm::vec2& position);
    void padButton(PadButton button, bool down);
    // A trigger past half its travel also presses its button.
    void padAxis(PadAxis axis, float value);
    // The controller was unplugged: what it held is let go and its sticks centre.
    void padRemoved();
    // Lets go of every key, button and finger, as their up events would: the window lost the
    // focus and will not see them released.
    void releaseAll();
    // The call `event` stands for.
    void apply(const InputEvent& event);
    // Hears every call above as it is made (a call that makes others, like releaseAll, is heard
    // alone); empty: nobody listens.
    void setListener(std::function<void(const InputEvent&)> listener)
    {
        listener_ = std::move(listener);
    }

    // The player's keys for the game's controls.
    const KeyBindings& bindings() const { return bindings_; }
    void setBindings(KeyBindings bindings) { bindings_ = std::move(bindings); }

    // State, for the engine and behaviours.
    bool keyHeld(Key key) const { return held_[index(key)]; }
    bool keyDown(Key key) const { return down_[index(key)]; }
    bool keyUp(Key key) const { return up_[index(key)]; }
    // A key or a pad button went down this frame.
    bool anyKeyDown() const;
    const glm::vec2& mousePosition() const { return mouse_; }
    // Mouse movement this frame (relative motion when the pointer is captured).
    const glm::vec2& mouseDelta() const { return mouseDelta_; }
    bool mouseHeld(int button) const { return valid(button) && mouseHeld_[button]; }
    bool mouseDown(int button) const { return valid(button) && mouseDown_[button]; }
    float wheelSteps() const { return wheel_; }
    // Fingers touching or lifted this frame, in the order they first touched.
    const std::vector<Touch>& touches() const { return touches_; }
    bool padHeld(PadButton button) const { return padHeld_[index(button)]; }
    bool padDown(PadButton button) const { return padDown_[index(button)]; }
    // The right stick, positive right and up, 0 inside the dead zone and growing from there to
    // 1 at the rim, so that a worn stick resting off centre does not drift the aim.
    glm::vec2 rightStick() const;
    // The last thing the player touched was the controller, not the keyboard, mouse or screen.
    bool padLastUsed() const { return padLastUsed_; }
    // A control of the bindings: held or pressed this frame by one of its keys or its pad button.
    bool controlHeld(std::string_view control) const;
    bool controlDown(std::string_view control) const;

    // Of the stick's travel, how far it may rest from the centre and still read 0.
    static constexpr float kStickDeadZone = 0.2f;
    // The fingers, then the left mouse button as one more finger (id kMouseId) while it is
    // held or in the frame it was released: what presses on-screen controls.
    std::vector<Touch> pointers() const;

    // The engine, after a frame has read the input: forgets this frame's edges and lifted fingers.
    void beginFrame();

private:
    static size_t index(Key key) { return static_cast<size_t>(key); }
    static size_t index(PadButton button) { return static_cast<size_t>(button); }
    static bool valid(int button) { return button >= 0 && button < kButtons; }
    static Touch* find(std::vector<Touch>& list, long id);
    static void press(std::vector<Touch>& list, long id, const glm::vec2& position);
    static void move(std::vector<Touch>& list, long id, const glm::vec2& position);
    static void lift(std::vector<Touch>& list, long id, const glm::vec2& position);
    static void settle(std::vector<Touch>& list);
    // Held for the length of a front end's call: tells the listener of it, and not of the calls
    // it makes in turn.
    class Call {
    public:
        Call(Input& input, const InputEvent& event);
        ~Call() { --input_.calling_; }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        Input& input_;
    };

    static constexpr int kButtons = 3;
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> held_ {};
    std::array<bool, kKeys> down_ {};
    std::array<bool, kKeys> up_ {};
    glm::vec2 mouse_ {0.0f};
    glm::vec2 mouseDelta_ {0.0f};
    std::array<bool, kButtons> mouseHeld_ {};
    std::array<bool, kButtons> mouseDown_ {};
    float wheel_ = 0.0f;
    static constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
    std::array<bool, kPadButtons> padHeld_ {};
    std::array<bool, kPadButtons> padDown_ {};
    std::array<float, static_cast<size_t>(PadAxis::Count)> padAxes_ {};
    bool padLastUsed_ = false;
    KeyBindings bindings_;
    std::vector<Touch> touches_;
    // A list, not one slot: a click released and pressed again within a frame is two presses.
    std::vector<Touch> mousePointer_;
    std::function<void(const InputEvent&)> listener_;
    // Above zero inside a call: the calls it makes are its own, not the front end's.
    int calling_ = 0;
};
