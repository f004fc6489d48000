/*
 * Feeds simulated mouse and finger events into the engine's Input and checks which UI element
 * answers them. A test loads a small JSON scene into a TestWorld, sends presses, moves and
 * releases at canvas positions, runs frames, and then looks at the result. Buttons are bound to a
 * Probe on the Player object, whose calls are written to the world's journal, so said() tells
 * which buttons ran and in what order. Sliders and touch controls leave nothing there and are read
 * directly. The positions in the tests depend on the boxes given in the scene text, so the two
 * have to change together.
 */
#include "TestWorld.h"

#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A UiRect from (x0, y0) to (x1, y1) in canvas pixels from the top-left corner.
std::string rect(int x0, int y0, int x1, int y1)
{
    return R"({"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [)"
        + std::to_string(x0) + ", " + std::to_string(y0) + R"(], "offsetMax": [)"
        + std::to_string(x1) + ", " + std::to_string(y1) + "]}";
}

// The box is pasted in as a finished JSON component, as rect() returns it, and the name and word
// go between quotes unescaped, so neither may hold a quote or a backslash. A click makes the
// Player's probe journal "player:say " followed by the word.
std::string button(const std::string& name, const std::string& box, const std::string& word)
{
    return R"({"name": ")" + name + R"(", "components": [)" + box
        + R"(, {"type": "UiButton", "onClick": [
        {"target": "/Player", "call": "Probe.say", "args": [")"
        + word + R"("]}]}]})";
}

// The "Top" canvas is first in the scene but drawn last, by its sortOrder. In "Canvas", Front
// comes after Back on the same spot, so it is on top of it.
std::string uiScene()
{
    // Popup and Hidden share one box on different canvases, and Back and Front share one on the
    // same canvas, so a press there shows which of two overlapping buttons wins. Ok stands alone.
    // Zoom is 400 px wide for a range of 8, which makes 50 px per unit.
    return R"({"name": "ui", "objects": [
      {"name": "Player", "components": [{"type": "Probe", "label": "player"}]},
      {"name": "Top", "components": [{"type": "UiCanvas", "sortOrder": 1}], "children": [)"
        + button("Popup", rect(900, 100, 1100, 200), "popup") + R"(]},
      {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [)"
        + button("Ok", rect(100, 100, 300, 200), "ok") + ", "
        + button("Hidden", rect(900, 100, 1100, 200), "hidden") + ", "
        + button("Back", rect(500, 300, 700, 400), "back") + ", "
        + button("Front", rect(500, 300, 700, 400), "front")
        + R"(, {"name": "Zoom", "components": [)" + rect(100, 500, 500, 540)
        + R"(, {"type": "UiSlider", "minValue": 1, "maxValue": 9, "value": 1}]}
      ]}
    ]})";
}

// Keeps the journal's order and drops whatever else the probe wrote, so a test can compare the
// whole list: an extra or doubled run fails as surely as a missing one.
std::vector<std::string> said(const TestWorld& w)
{
    std::vector<std::string> out;
    std::copy_if(w.journal.begin(), w.journal.end(), std::back_inserter(out),
        [](const std::string& e) { return e.starts_with("player:say "); });
    return out;
}

// The left mouse button or a finger.
struct Pointer {
    // True drives mouse button 0, false a finger with id 9. The id has to be the same in down,
    // move and up, because it is what ties the three events to one touch.
    bool mouse;
    void down(Input& in, glm::vec2 p) const
    {
        mouse ? in.mouseButton(0, true, p) : in.fingerDown(9, p);
    }
    void move(Input& in, glm::vec2 p) const
    {
        // The second mouse argument is the distance moved. It stays zero here because these tests
        // go by the position alone.
        mouse ? in.mouseMoved(p, {0, 0}) : in.fingerMoved(9, p);
    }
    void up(Input& in, glm::vec2 p) const
    {
        mouse ? in.mouseButton(0, false, p) : in.fingerUp(9, p);
    }
};

TEST(UiInput, PressAndReleaseOnAButtonRunsItTopmostFirst)
{
    struct Case {
        const char* what;
        glm::vec2 press;
        glm::vec2 release;
        std::vector<std::string> said;
    };
    // Ok ends at x 300, so a release at 400 is off it. A press on Front let go on Ok runs neither
    // of them, while a release at (620, 360) is still inside Front and counts although the pointer
    // moved. At (1000, 150) both Popup and Hidden lie under the pointer.
    const Case cases[] = {
        {"a click", {200, 150}, {200, 150}, {"player:say ok"}},
        {"a release outside", {200, 150}, {400, 150}, {}},
        {"a release on another button", {600, 350}, {200, 150}, {}},
        {"later in its canvas is on top", {600, 350}, {620, 360}, {"player:say front"}},
        {"a canvas of a higher sortOrder is on top", {1000, 150}, {1000, 150},
            {"player:say popup"}},
        {"nothing there", {50, 50}, {50, 50}, {}},
    };
    for (const Pointer pointer : {Pointer {true}, Pointer {false}})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                << c.what << (pointer.mouse ? " with the mouse" : " with a finger"));
            // A fresh world for each case starts with an empty journal and no pointer held down.
            TestWorld w;
            w.loadText(uiScene());
            pointer.down(w.engine->input(), c.press);
            // The pointer is held for whole frames before the check, so a button that ran on the
            // press would have had time to show up in the journal.
            w.frames(2);
            EXPECT_TRUE(said(w).empty()) << "a button runs when let go, not when pressed";
            pointer.move(w.engine->input(), c.release);
            w.frames(1);
            pointer.up(w.engine->input(), c.release);
            w.frames(2);
            EXPECT_EQ(said(w), c.said);
        }
}

TEST(UiInput, ButtonThatIsNotInteractableOrActiveDoesNotRun)
{
    TestWorld w;
    w.loadText(uiScene());
    SceneObject* ok = w.scene().findPath("/Canvas/Ok");
    ASSERT_NE(ok, nullptr);
    // Press and release both arrive before a frame runs, so this also covers a tap shorter than
    // one frame. The last click of the test shows that such a tap does count, and that the earlier
    // silence came from the flags and not from a missed spot.
    const auto click = [&] {
        w.engine->input().fingerDown(1, {200, 150});
        w.engine->input().fingerUp(1, {200, 150});
        w.frames(1);
    };
    ok->getBehaviour<UiButton>()->interactable = false;
    click();
    ok->getBehaviour<UiButton>()->interactable = true;
    ok->setActive(false);
    click();
    EXPECT_TRUE(said(w).empty());
    ok->setActive(true);
    click();
    EXPECT_EQ(said(w), (std::vector<std::string> {"player:say ok"}));
}

// A result panel that opens while a finger is busy elsewhere on the screen (aiming): its button
// on the spot of the finger, taking presses 0.5 s after it opens, over a button already there.
TEST(UiInput, AButtonRunsOnlyForAPressThatBeganOnItOnceItTookPresses)
{
    struct Case {
        const char* what;
        float downAfter; // seconds after the panel opens; negative: before
        float upAfter;
        std::vector<std::string> said;
    };
    // Times count from the opening of the panel, whose button has ignoreFor 0.5. In the third case
    // the lift at 0.8 s is late enough but the press at 0.3 s is not, so the start of the press
    // decides. The empty lists also mean that Under must not run, even in the first case, where
    // the finger went down on it.
    const Case cases[] = {
        {"a finger down before it opened", -0.3f, 1.0f, {}},
        {"a tap in its first half second", 0.2f, 0.3f, {}},
        {"a press begun in its first half second, lifted after", 0.3f, 0.8f, {}},
        {"a fresh tap after half a second", 0.6f, 0.7f, {"player:say next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        w.loadText(R"({"name": "ui", "objects": [
          {"name": "Player", "components": [{"type": "Probe", "label": "player"}]},
          {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [)"
            + button("Under", rect(100, 100, 300, 200), "under") + R"(,
            {"name": "Panel", "active": false, "children": [
              {"name": "Next", "components": [)"
            + rect(100, 100, 300, 200) + R"(, {"type": "UiButton", "ignoreFor": 0.5,
                "onClick": [{"target": "/Player", "call": "Probe.say", "args": ["next"]}]}]}
            ]}
          ]}
        ]})");
        Input& input = w.engine->input();
        // The clock starts at the earlier of the press and the opening: at -0.3 for the first
        // case, at 0 for the others.
        float now = std::min(c.downAfter, 0.0f);
        // Takes a moment on the panel's clock, not a duration, and advances by the difference:
        // from 0.6 to 0.7 it runs 0.1 s.
        const auto wait = [&](float until) {
            w.seconds(until - now);
            now = until;
        };
        const auto open = [&] { w.scene().findPath("/Canvas/Panel")->setActive(true); };
        if (c.downAfter < 0) {
            input.fingerDown(1, {200, 150});
            wait(0);
            open();
        } else {
            open();
            wait(c.downAfter);
            input.fingerDown(1, {200, 150});
        }
        w.frames(1);
        wait(c.upAfter);
        input.fingerUp(1, {200, 150});
        w.frames(2);
        EXPECT_EQ(said(w), c.said);
    }
}

// Both fingers press the same spot, but at different times: finger 1 while Popup is up, finger 2
// while it is shut and Hidden is exposed. Both lift on Popup once it is back. Finger 1 began and
// ended on Popup, so it runs it, though the button was inactive in between; finger 2 began on
// Hidden and runs nothing.
TEST(UiInput, AButtonAPanelOpenedOverDuringThePressDoesNotRun)
{
    TestWorld w;
    w.loadText(uiScene());
    Input& input = w.engine->input();
    input.fingerDown(1, {1000, 150});
    w.frames(1);
    // "Hidden" lies under "Popup", on a canvas of a higher sortOrder.
    w.scene().findPath("/Top/Popup")->setActive(false);
    input.fingerDown(2, {1000, 150});
    // The frame has to come before Popup returns, so that the second press is handled while Hidden
    // is still the topmost button there.
    w.frames(1);
    w.scene().findPath("/Top/Popup")->setActive(true);
    w.frames(1);
    input.fingerUp(1, {1000, 150});
    input.fingerUp(2, {1000, 150});
    w.frames(2);
    EXPECT_EQ(said(w), (std::vector<std::string> {"player:say popup"}))
        << "the finger on Hidden lifted on Popup, which came over it";
}

TEST(UiInput, DragOnASliderSetsItsValueFromThePointer)
{
    for (const Pointer pointer : {Pointer {true}, Pointer {false}}) {
        SCOPED_TRACE(pointer.mouse ? "mouse" : "finger");
        TestWorld w;
        w.loadText(uiScene());
        auto* zoom = w.scene().findPath("/Canvas/Zoom")->getBehaviour<UiSlider>();
        ASSERT_NE(zoom, nullptr);
        // The slider spans x 100 to 500 for values 1 to 9; a drag may leave it sideways.
        pointer.down(w.engine->input(), {200, 520});
        w.frames(1);
        // The press alone already sets the value: x 200 is a quarter of the way along, and 1 + 8 *
        // 0.25 is 3.
        EXPECT_FLOAT_EQ(zoom->value(), 3);
        struct Step {
            float x;
            float value;
        };
        // Beyond the ends the value is held at the limit: 700 gives 9 and 0 gives 1. The moves are
        // at y 600, below the slider's lower edge at 540, so a drag once begun goes on off the
        // slider in that direction too.
        for (const Step& s :
            {Step {300, 5}, Step {500, 9}, Step {700, 9}, Step {0, 1}, Step {400, 7}}) {
            pointer.move(w.engine->input(), {s.x, 600});
            w.frames(1);
            EXPECT_FLOAT_EQ(zoom->value(), s.value) << "at x " << s.x;
        }
        pointer.up(w.engine->input(), {400, 600});
        w.frames(1);
        // A drag that went down elsewhere does not take the slider on its way.
        pointer.down(w.engine->input(), {50, 520});
        pointer.move(w.engine->input(), {300, 520});
        w.frames(1);
        // The 7 is left from the last step at x 400. Had the slider taken this pointer, x 300
        // would have made it 5.
        EXPECT_FLOAT_EQ(zoom->value(), 7);
    }
}

TEST(UiInput, PointerThatGoesDownOnTheUiIsNotAlsoATouchControl)
{
    TestWorld w;
    // A fire button and a mouse-look pad under the whole screen, with the UI over them.
    w.loadText(R"({"name": "claims", "objects": [
      {"name": "Player", "components": [{"type": "Probe", "label": "player"}]},
      {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
        {"name": "Look", "components": [{"type": "TouchPad", "controlName": "Look", "mouseLook": true}]},
        {"name": "Fire", "components": [)"
        + rect(100, 100, 400, 300) + R"(, {"type": "TouchButton", "controlName": "Fire"}]},
        )"
        + button("Ok", rect(100, 100, 300, 200), "ok") + R"(,
        {"name": "Zoom", "components": [)"
        + rect(100, 500, 500, 540) + R"(, {"type": "UiSlider", "maxValue": 10}]}
      ]}
    ]})");
    Input& input = w.engine->input();
    TouchControls& touch = w.engine->touch();
    // On the UI button: it is the button's, not the fire button's beneath it.
    input.fingerDown(1, {200, 150});
    w.frames(1);
    // The point (200, 150) lies in the boxes of both Ok and Fire; (350, 250), used further down,
    // lies in Fire alone.
    EXPECT_FALSE(touch.buttonHeld("Fire"));
    input.fingerUp(1, {200, 150});
    w.frames(1);
    EXPECT_EQ(said(w), (std::vector<std::string> {"player:say ok"}));
    // Beside it, on the fire button only.
    input.fingerDown(2, {350, 250});
    w.frames(1);
    EXPECT_TRUE(touch.buttonHeld("Fire"));
    input.fingerUp(2, {350, 250});
    // Dragging the slider with the mouse does not also look around.
    input.mouseButton(0, true, {100, 520});
    input.mouseMoved({300, 520}, {200, 0});
    w.frames(1);
    EXPECT_FLOAT_EQ(w.scene().findPath("/Canvas/Zoom")->getBehaviour<UiSlider>()->value(), 5);
    // The mouse reported 200 px of travel during the drag, which must not reach the look axis.
    EXPECT_EQ(touch.axis("Look", "Horizontal"), 0.0f);
    input.mouseButton(0, false, {300, 520});
    input.mouseMoved({320, 520}, {20, 0});
    w.frames(1);
    // After the release the same mouse moves the look axis by its 20 px. This proves that the pad
    // does listen, so the zero above came from the slider's claim on the pointer.
    EXPECT_EQ(touch.axis("Look", "Horizontal"), 20.0f);
}

} // namespace
