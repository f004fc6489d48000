#include "engine/input/Input.h"

#include <algorithm>

void Input::keyEvent(Key key, bool down)
{
    const size_t i = index(key);
    if (i >= kKeys || held_[i] == down)
        return;
    held_[i] = down;
    (down ? down_ : up_)[i] = true;
}

bool Input::anyKeyDown() const
{
    return std::any_of(down_.begin(), down_.end(), [](bool d) { return d; });
}

void Input::mouseMoved(const glm::vec2& position, const glm::vec2& delta)
{
    mouse_ = position;
    mouseDelta_ += delta;
    move(mousePointer_, kMouseId, position);
}

void Input::mouseButton(int button, bool down, const glm::vec2& position)
{
    move(mousePointer_, kMouseId, position);
    mouse_ = position;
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
    wheel_ += steps;
}

void Input::fingerDown(long id, const glm::vec2& position)
{
    press(touches_, id, position);
}

void Input::fingerMoved(long id, const glm::vec2& position)
{
    move(touches_, id, position);
}

void Input::fingerUp(long id, const glm::vec2& position)
{
    lift(touches_, id, position);
}

void Input::releaseAll()
{
    for (size_t i = 0; i < kKeys; ++i)
        keyEvent(static_cast<Key>(i), false);
    for (int b = 0; b < kButtons; ++b)
        mouseButton(b, false, mouse_);
    for (Touch& t : touches_)
        t.phase = Phase::Ended;
}

std::vector<Input::Touch> Input::pointers() const
{
    std::vector<Touch> all = touches_;
    all.insert(all.end(), mousePointer_.begin(), mousePointer_.end());
    return all;
}

Input::Touch* Input::find(std::vector<Touch>& list, long id)
{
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
    t->delta += position - t->position;
    t->position = position;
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
    mouseDelta_ = {0, 0};
    wheel_ = 0;
    settle(touches_);
    settle(mousePointer_);
}
