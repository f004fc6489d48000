#include "engine/input/InputEvent.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/input/Pad.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Kind = InputEvent::Kind;

// What a frame reads of an Input: a replayed one must read the same.
void expectSameState(const Input& a, const Input& b)
{
    for (Key key : {Key::Space, Key::A, Key::Escape}) {
        EXPECT_EQ(a.keyHeld(key), b.keyHeld(key));
        EXPECT_EQ(a.keyDown(key), b.keyDown(key));
        EXPECT_EQ(a.keyUp(key), b.keyUp(key));
    }
    for (PadButton button : {PadButton::A, PadButton::RightTrigger}) {
        EXPECT_EQ(a.padHeld(button), b.padHeld(button));
        EXPECT_EQ(a.padDown(button), b.padDown(button));
    }
    EXPECT_EQ(a.rightStick(), b.rightStick());
    EXPECT_EQ(a.mousePosition(), b.mousePosition());
    EXPECT_EQ(a.mouseDelta(), b.mouseDelta());
    EXPECT_EQ(a.mouseHeld(0), b.mouseHeld(0));
    EXPECT_EQ(a.wheelSteps(), b.wheelSteps());
    const std::vector<Input::Touch> ta = a.pointers(), tb = b.pointers();
    ASSERT_EQ(ta.size(), tb.size());
    for (size_t i = 0; i < ta.size(); ++i) {
        EXPECT_EQ(ta[i].id, tb[i].id);
        EXPECT_EQ(ta[i].position, tb[i].position);
        EXPECT_EQ(ta[i].delta, tb[i].delta);
        EXPECT_EQ(ta[i].phase, tb[i].phase);
    }
}

// The listener hears each call of the front end once, in order, and those calls applied to
// another Input leave it as the first, frame after frame. A call that makes others (a trigger
// pressing its button, a release of everything) is heard as itself alone: heard twice it would
// be played twice.
TEST(InputEvent, WhatTheListenerHeardPlaysTheSameFrames)
{
    Input live;
    Input replayed;
    std::vector<InputEvent> heard;
    live.setListener([&](const InputEvent& e) { heard.push_back(e); });
    const std::vector<void (*)(Input&)> frames = {
        [](Input& in) {
            in.keyEvent(Key::A, true);
            in.fingerDown(7, {10, 20});
            in.mouseButton(0, true, {5, 6});
            in.padAxis(PadAxis::RightTrigger, 0.9f);
        },
        [](Input& in) {
            in.fingerMoved(7, {14, 26});
            in.mouseMoved({8, 9}, {3, 3});
            in.wheel(2);
            in.padAxis(PadAxis::RightX, -0.7f);
            in.padButton(PadButton::A, true);
        },
        [](Input& in) { in.releaseAll(); },
        [](Input& in) {
            in.fingerUp(7, {1, 1});
            in.padRemoved();
            in.keyEvent(Key::Space, true);
        },
    };
    const std::vector<size_t> callsPerFrame = {4, 5, 1, 3};
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        heard.clear();
        frames[f](live);
        EXPECT_EQ(heard.size(), callsPerFrame[f]);
        for (const InputEvent& e : heard)
            replayed.apply(e);
        expectSameState(live, replayed);
        live.beginFrame();
        replayed.beginFrame();
    }
    EXPECT_EQ(heard.back(), (InputEvent {.kind = Kind::Key, .code = 0, .down = true}));
}

} // namespace
