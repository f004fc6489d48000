/*
 * Turns key, mouse and finger events into held state plus what changed during the frame. Events
 * add up between two calls of beginFrame, which clears the changes but keeps what is held, so it
 * has to run after a frame has read them and before the next events arrive.
 */
#include "engine/Input.h"

#include <algorithm>

void Input::keyEvent(Key key, bool down)
{
    // A repeated event for a key already in that state is dropped, so down_ marks real presses
    // only.
    const size_t i = index(key);
    if (i >= kKeys || held_[i] == down)
        return;
    held_[i] = down;
    (down ? down_ : up_)[i] = true;
}

void Input::mouseMoved(const glm::vec2& position, const glm::vec2& delta)
{
    mouse_ = position;
    mouseDelta_ += delta;
}

void Input::mouseButton(int button, bool down, const glm::vec2& position)
{
    mouse_ = position;
    if (!valid(button) || mouseHeld_[button] == down)
        return;
    mouseHeld_[button] = down;
    (down ? mouseDown_ : mouseUp_)[button] = true;
}

void Input::wheel(float steps) { wheel_ += steps; }

Input::Touch* Input::find(long id)
{
    // An ended touch stays listed until beginFrame, so it is skipped in case its id is used again.
    for (Touch& t : touches_)
        if (t.id == id && t.phase != Phase::Ended)
            return &t;
    return nullptr;
}

void Input::fingerDown(long id, const glm::vec2& position)
{
    if (Touch* t = find(id)) {
        t->position = position;
        return;
    }
    touches_.push_back({id, position, {0, 0}, Phase::Began});
}

void Input::fingerMoved(long id, const glm::vec2& position)
{
    Touch* t = find(id);
    if (!t)
        return;
    t->delta += position - t->position;
    t->position = position;
    // A new touch that moves in its first frame still reads as Began.
    if (t->phase != Phase::Began)
        t->phase = Phase::Moved;
}

void Input::fingerUp(long id, const glm::vec2& position)
{
    Touch* t = find(id);
    if (!t)
        return;
    t->delta += position - t->position;
    t->position = position;
    t->phase = Phase::Ended;
}

void Input::beginFrame()
{
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    mouseDelta_ = {0, 0};
    wheel_ = 0;
    // Ended touches must go first, because the loop below would turn them into Stationary ones.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == Phase::Ended; });
    for (Touch& t : touches_) {
        t.delta = {0, 0};
        t.phase = Phase::Stationary;
    }
}
