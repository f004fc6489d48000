/*
 * Feeds controller events straight into an Input and checks what it reads back: the right stick
 * after dead zone and stretch, the trigger as a button, which device was used last, and the state
 * left after an unplug or a lost focus. Axis and button events change the state at once, so most
 * checks need no frame. beginFrame() comes in only where a test tells a new press from one that is
 * still held.
 */
#include "engine/input/Pad.h"
#include "engine/input/Input.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

namespace {

// Sticks as the controller reports them (y down) and what the game reads (y up, the dead zone
// cut out and the rest stretched to the rim).
TEST(Pad, TheRightStickReadsNothingInTheDeadZoneAndFullAtTheRim)
{
    struct Case {
        glm::vec2 reported;
        glm::vec2 read;
    };
    // The numbers fit a dead zone of 0.2: 0.6 reads (0.6 - 0.2) / 0.8 = 0.5. The corner {1, 1} is
    // 1.41 long and is cut to length 1, hence 0.70711 on both axes.
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{0.19f, 0}, {0, 0}},
        {{0.1f, -0.15f}, {0, 0}},
        {{0.6f, 0}, {0.5f, 0}},
        {{0, -1}, {0, 1}},
        {{-1, 0}, {-1, 0}},
        {{0, 0.6f}, {0, -0.5f}},
        {{1, 1}, {0.70711f, -0.70711f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reported.x << ", " << c.reported.y);
        Input input;
        input.padAxis(PadAxis::RightX, c.reported.x);
        input.padAxis(PadAxis::RightY, c.reported.y);
        EXPECT_NEAR(input.rightStick().x, c.read.x, 1e-4f);
        EXPECT_NEAR(input.rightStick().y, c.read.y, 1e-4f);
    }
}

TEST(Pad, ATriggerPressesItsButtonPastHalfItsTravel)
{
    struct Case {
        float travel;
        bool held;
    };
    // Exactly half the travel, 0.5, does not count as pressed; the trigger has to go past it.
    for (const Case& c :
        {Case {0.2f, false}, Case {0.5f, false}, Case {0.6f, true}, Case {1.0f, true}}) {
        SCOPED_TRACE(c.travel);
        Input input;
        input.padAxis(PadAxis::RightTrigger, c.travel);
        EXPECT_EQ(input.padHeld(PadButton::RightTrigger), c.held);
        EXPECT_EQ(input.padDown(PadButton::RightTrigger), c.held);
        EXPECT_EQ(input.controlHeld("fire"), c.held);
        EXPECT_FALSE(input.padHeld(PadButton::LeftTrigger));
    }
    Input input;
    input.padAxis(PadAxis::RightTrigger, 1.0f);
    // Starts a new frame, which ends the "down" of the first pull. The move to 0.9 stays past
    // half, so it must not count as another press.
    input.beginFrame();
    input.padAxis(PadAxis::RightTrigger, 0.9f);
    EXPECT_FALSE(input.padDown(PadButton::RightTrigger)) << "still the same pull";
    input.padAxis(PadAxis::RightTrigger, 0.1f);
    EXPECT_FALSE(input.padHeld(PadButton::RightTrigger));
}

// What the HUD names: the controller's buttons only while it was the last thing touched.
TEST(Pad, ThePadIsLastUsedUntilTheKeyboardMouseOrAFingerIsUsed)
{
    struct Case {
        const char* what;
        void (*use)(Input&);
        bool first;
        bool afterThePad;
    };
    const Case cases[] = {
        {"a button", [](Input& i) { i.padButton(PadButton::A, true); }, true, true},
        {"the stick past the dead zone", [](Input& i) { i.padAxis(PadAxis::RightX, 0.5f); }, true,
            true},
        {"a worn stick at rest", [](Input& i) { i.padAxis(PadAxis::RightX, 0.1f); }, false, true},
        {"a key", [](Input& i) { i.keyEvent(Key::Space, true); }, false, false},
        {"the mouse",
            [](Input& i) {
                i.mouseMoved({1, 1}, {1, 0});
            },
            false, false},
        {"a click",
            [](Input& i) {
                i.mouseButton(0, true, {1, 1});
            },
            false, false},
        {"a finger",
            [](Input& i) {
                i.fingerDown(1, {1, 1});
            },
            false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two inputs per case: an untouched one shows whether the event claims the pad by itself,
        // one already on the pad shows whether the event takes that away.
        Input fresh;
        c.use(fresh);
        EXPECT_EQ(fresh.padLastUsed(), c.first) << "first";
        Input afterThePad;
        afterThePad.padButton(PadButton::Start, true);
        c.use(afterThePad);
        EXPECT_EQ(afterThePad.padLastUsed(), c.afterThePad) << "after the pad";
    }
}

TEST(Pad, AnUnpluggedPadLetsGoOfWhatItHeld)
{
    for (const bool byFocus : {false, true}) {
        SCOPED_TRACE(byFocus ? "the window lost the focus" : "unplugged");
        Input input;
        input.padButton(PadButton::A, true);
        input.padAxis(PadAxis::RightTrigger, 1.0f);
        input.padAxis(PadAxis::RightX, 1.0f);
        if (byFocus)
            input.releaseAll();
        else
            input.padRemoved();
        EXPECT_FALSE(input.padHeld(PadButton::A));
        EXPECT_FALSE(input.controlHeld("fire"));
        EXPECT_EQ(input.rightStick(), glm::vec2(0.0f));
        // Without a new frame the press below could not be told from the one made before the
        // release.
        input.beginFrame();
        input.padButton(PadButton::A, true);
        EXPECT_TRUE(input.padDown(PadButton::A)) << "a press after it comes back is a new one";
    }
}

} // namespace
