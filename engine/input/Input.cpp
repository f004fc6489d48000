/*
 * Turns a front end's events into the state a frame reads: what is held, what changed this frame,
 * and lists of touches. Each event method opens a Call, which tells the listener, and then changes
 * the state. Held flags last until a release, while edges, mouse movement and wheel steps gather
 * until beginFrame clears them, so beginFrame must come after the frame has read them. Fingers and
 * the left mouse button go through the same press, move, lift and settle steps, on separate lists.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

namespace {

std::optional<PadButton> triggerButton(PadAxis axis)
{
    if (axis == PadAxis::LeftTrigger)
        return PadButton::LeftTrigger;
    if (axis == PadAxis::RightTrigger)
        return PadButton::RightTrigger;
    return std::nullopt;
}

} // namespace

void Input::keyEvent(Key key, bool down)
{
    const Call call(
        *this, {.kind = InputEvent::Kind::Key, .code = static_cast<int>(key), .down = down});
    // A repeated down for a held key stops here, so key repeat makes no new edge. Down and up
    // within one frame set both edges, and the key no longer reads as held.
    const size_t i = index(key);
    if (i >= kKeys || held_[i] == down)
        return;
    held_[i] = down;
    (down ? down_ : up_)[i] = true;
    padLastUsed_ = false;
}

void Input::padButton(PadButton button, bool down)
{
    const Call call(*this,
        {.kind = InputEvent::Kind::PadButton, .code = static_cast<int>(button), .down = down});
    const size_t i = index(button);
    if (i >= kPadButtons || padHeld_[i] == down)
        return;
    padHeld_[i] = down;
    if (down)
        padDown_[i] = true;
    padLastUsed_ = true;
}

void Input::padAxis(PadAxis axis, float value)
{
    const Call call(
        *this, {.kind = InputEvent::Kind::PadAxis, .code = static_cast<int>(axis), .value = value});
    const auto i = static_cast<size_t>(axis);
    if (i >= padAxes_.size())
        return;
    padAxes_[i] = std::clamp(value, -1.0f, 1.0f);
    // Small readings don't count as use, so a stick resting off centre can't take over from the
    // mouse.
    if (std::abs(value) > kStickDeadZone)
        padLastUsed_ = true;
    // padButton ignores a state it already has, so 0.6 and then 0.8 is one press; 0.5 or less lets
    // go.
    if (const std::optional<PadButton> button = triggerButton(axis))
        padButton(*button, value > 0.5f);
}

void Input::padRemoved()
{
    const Call call(*this, {.kind = InputEvent::Kind::PadRemoved});
    // Cleared directly, not through padButton, so padLastUsed_ stays as it was.
    for (size_t i = 0; i < kPadButtons; ++i)
        padHeld_[i] = false;
    padAxes_.fill(0.0f);
}

glm::vec2 Input::rightStick() const
{
    const glm::vec2 raw {padAxes_[static_cast<size_t>(PadAxis::RightX)],
        -padAxes_[static_cast<size_t>(PadAxis::RightY)]};
    const float length = glm::length(raw);
    if (length <= kStickDeadZone)
        return {0.0f, 0.0f};
    // Past the dead zone the length grows from 0 again: 0.6 gives 0.4 / 0.8 = 0.5. A corner can be
    // longer than 1, hence the cap.
    const float scaled = std::min((length - kStickDeadZone) / (1.0f - kStickDeadZone), 1.0f);
    return raw / length * scaled;
}

bool Input::controlHeld(std::string_view control) const
{
    const std::vector<Key>& keys = bindings_.keys(control);
    const std::optional<PadButton> pad = KeyBindings::find(control)->pad;
    return std::any_of(keys.begin(), keys.end(), [&](Key k) { return keyHeld(k); })
        || (pad && padHeld(*pad));
}

bool Input::controlDown(std::string_view control) const
{
    // Each key has its own edge: with W held, pressing Up makes "forward" read as down again.
    const std::vector<Key>& keys = bindings_.keys(control);
    const std::optional<PadButton> pad = KeyBindings::find(control)->pad;
    return std::any_of(keys.begin(), keys.end(), [&](Key k) { return keyDown(k); })
        || (pad && padDown(*pad));
}

bool Input::anyKeyDown() const
{
    const auto pressed = [](bool d) { return d; };
    return std::any_of(down_.begin(), down_.end(), pressed)
        || std::any_of(padDown_.begin(), padDown_.end(), pressed);
}

void Input::mouseMoved(const glm::vec2& position, const glm::vec2& delta)
{
    const Call call(
        *this, {.kind = InputEvent::Kind::MouseMove, .position = position, .delta = delta});
    mouse_ = position;
    mouseDelta_ += delta;
    padLastUsed_ = false;
    move(mousePointer_, kMouseId, position);
}

void Input::mouseButton(int button, bool down, const glm::vec2& position)
{
    const Call call(*this,
        {.kind = InputEvent::Kind::MouseButton,
            .code = button,
            .down = down,
            .position = position});
    // Done before the checks below, so a held left button's pointer follows the position even when
    // the event is for another button.
    move(mousePointer_, kMouseId, position);
    mouse_ = position;
    padLastUsed_ = false;
    if (!valid(button) || mouseHeld_[button] == down)
        return;
    mouseHeld_[button] = down;
    if (down)
        mouseDown_[button] = true;
    if (button != 0)
        return;
    if (down)
        press(mousePointer_, kMouseId, position);
    else
        lift(mousePointer_, kMouseId, position);
}

void Input::wheel(float steps)
{
    const Call call(*this, {.kind = InputEvent::Kind::Wheel, .value = steps});
    wheel_ += steps;
}

void Input::fingerDown(long id, const glm::vec2& position)
{
    const Call call(*this, {.kind = InputEvent::Kind::FingerDown, .id = id, .position = position});
    press(touches_, id, position);
    padLastUsed_ = false;
}

void Input::fingerMoved(long id, const glm::vec2& position)
{
    const Call call(*this, {.kind = InputEvent::Kind::FingerMove, .id = id, .position = position});
    move(touches_, id, position);
}

void Input::fingerUp(long id, const glm::vec2& position)
{
    const Call call(*this, {.kind = InputEvent::Kind::FingerUp, .id = id, .position = position});
    lift(touches_, id, position);
}

void Input::releaseAll()
{
    // Keeps calling_ above zero for the whole method, so the listener hears one ReleaseAll and not
    // the releases made below.
    const Call call(*this, {.kind = InputEvent::Kind::ReleaseAll});
    for (size_t i = 0; i < kKeys; ++i)
        keyEvent(static_cast<Key>(i), false);
    for (int b = 0; b < kButtons; ++b)
        mouseButton(b, false, mouse_);
    // The ended touches stay listed until beginFrame, so the frame can still see them lift.
    for (Touch& t : touches_)
        t.phase = Phase::Ended;
    padRemoved();
}

// beginFrame has no event of its own, so a replay must call it at the same points between events
// to get the same edges.
void Input::apply(const InputEvent& e)
{
    using Kind = InputEvent::Kind;
    switch (e.kind) {
    case Kind::Key:
        return keyEvent(static_cast<Key>(e.code), e.down);
    case Kind::MouseMove:
        return mouseMoved(e.position, e.delta);
    case Kind::MouseButton:
        return mouseButton(e.code, e.down, e.position);
    case Kind::Wheel:
        return wheel(e.value);
    case Kind::FingerDown:
        return fingerDown(e.id, e.position);
    case Kind::FingerMove:
        return fingerMoved(e.id, e.position);
    case Kind::FingerUp:
        return fingerUp(e.id, e.position);
    case Kind::PadButton:
        return padButton(static_cast<PadButton>(e.code), e.down);
    case Kind::PadAxis:
        return padAxis(static_cast<PadAxis>(e.code), e.value);
    case Kind::PadRemoved:
        return padRemoved();
    case Kind::ReleaseAll:
        return releaseAll();
    }
}

Input::Call::Call(Input& input, const InputEvent& event)
    : input_(input)
{
    // Only the outermost call finds 0 here. The listener hears the event before the state changes.
    if (input.calling_++ == 0 && input.listener_)
        input.listener_(event);
}

std::vector<Input::Touch> Input::pointers() const
{
    std::vector<Touch> all = touches_;
    all.insert(all.end(), mousePointer_.begin(), mousePointer_.end());
    return all;
}

Input::Touch* Input::find(std::vector<Touch>& list, long id)
{
    // Ended touches are passed over, so an id used again in the same frame gets a new entry
    // instead of reviving the old one.
    for (Touch& t : list)
        if (t.id == id && t.phase != Phase::Ended)
            return &t;
    return nullptr;
}

void Input::press(std::vector<Touch>& list, long id, const glm::vec2& position)
{
    if (Touch* t = find(list, id)) {
        t->position = position;
        return;
    }
    list.push_back({id, position, {0, 0}, Phase::Began});
}

void Input::move(std::vector<Touch>& list, long id, const glm::vec2& position)
{
    Touch* t = find(list, id);
    if (!t)
        return;
    // Must come before the position is overwritten. Down at x 10, then moves to 13 and 15, gives a
    // delta of 5 and a position of 15.
    t->delta += position - t->position;
    t->position = position;
    // Began holds for its whole frame, so a touch that also moved still reads as a new press.
    if (t->phase != Phase::Began)
        t->phase = Phase::Moved;
}

void Input::lift(std::vector<Touch>& list, long id, const glm::vec2& position)
{
    Touch* t = find(list, id);
    if (!t)
        return;
    t->delta += position - t->position;
    t->position = position;
    // Replaces even Began: a tap within one frame shows up only as Ended.
    t->phase = Phase::Ended;
}

void Input::settle(std::vector<Touch>& list)
{
    std::erase_if(list, [](const Touch& t) { return t.phase == Phase::Ended; });
    for (Touch& t : list) {
        t.delta = {0, 0};
        t.phase = Phase::Stationary;
    }
}

void Input::beginFrame()
{
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    padDown_.fill(false);
    mouseDelta_ = {0, 0};
    wheel_ = 0;
    settle(touches_);
    settle(mousePointer_);
}
