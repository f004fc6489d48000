#include "TestWorld.h"

#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiRect.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A canvas made for 1280 x 720: an aiming pad on the left half, a fire button and a breath
// button at the bottom right, a tap area for the scope at the top right.
struct Controls {
    TestWorld w;
    TouchPad* pad = nullptr;
    TouchButton* fire = nullptr;
    TouchButton* breath = nullptr;
    TouchButton* zoom = nullptr;

    Controls()
    {
        SceneObject& canvas = w.scene().createObject("Canvas");
        canvas.addBehaviour<UiCanvas>().referenceHeight = 720;
        pad = &place(canvas, "Aim", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}).addBehaviour<TouchPad>();
        pad->controlName = "Aim";
        pad->sensitivity = 0.5f;
        fire = &button(canvas, "Fire", {-280, -220}, {-80, -20}, {"Space"});
        breath = &button(canvas, "Breath", {-280, -420}, {-80, -270}, {"B", "LeftShift"});
        zoom = &button(canvas, "Zoom", {-280, 20}, {-80, 200}, {});
        zoom->tap = true;
    }

    static SceneObject& place(SceneObject& canvas, const std::string& name, glm::vec2 anchorMin,
        glm::vec2 anchorMax, glm::vec2 offsetMin, glm::vec2 offsetMax)
    {
        SceneObject& o = canvas.scene().createObject(name, &canvas);
        auto& r = o.addBehaviour<UiRect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.offsetMin = offsetMin;
        r.offsetMax = offsetMax;
        return o;
    }

    // Anchored to the top-right corner (offsets in canvas pixels from it).
    static TouchButton& button(SceneObject& canvas, const std::string& name, glm::vec2 offsetMin,
        glm::vec2 offsetMax, std::vector<std::string> keys)
    {
        const bool bottom = offsetMin.y < 0;
        const glm::vec2 anchor {1, bottom ? 1 : 0};
        auto& b
            = place(canvas, name, anchor, anchor, offsetMin, offsetMax).addBehaviour<TouchButton>();
        b.controlName = name;
        b.keys = std::move(keys);
        return b;
    }

    Input& input() { return w.engine->input(); }
    TouchControls& touch() { return w.engine->touch(); }
    // Screen pixels of a point given in canvas pixels from the top-left corner.
    glm::vec2 at(glm::vec2 canvasPoint) const
    {
        return canvasPoint * static_cast<float>(w.engine->screenSize().y) / 720.0f;
    }
};

// Canvas points inside the controls on a 1280 x 720 canvas.
constexpr glm::vec2 kOnPad {200, 400};
constexpr glm::vec2 kOnFire {1100, 600};
constexpr glm::vec2 kOnZoom {1100, 100};
constexpr glm::vec2 kOnNothing {900, 360};

TEST(TouchControls, FingerDragOnAPadGivesTheAxesOfTheFrame)
{
    struct Case {
        glm::ivec2 screen;
        float sensitivity;
    };
    // The axes are in canvas pixels, so a larger screen needs a longer drag for the same turn.
    const Case cases[]
        = {{{1280, 720}, 1.0f}, {{1280, 720}, 0.5f}, {{2560, 1440}, 2.0f}, {{800, 480}, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.y << " px high, sensitivity " << c.sensitivity);
        Controls k;
        k.w.engine->setScreenSize(c.screen);
        k.pad->sensitivity = c.sensitivity;
        k.input().fingerDown(1, k.at(kOnPad));
        k.w.frames(1);
        EXPECT_TRUE(k.touch().buttonHeld("Aim"));
        // 30 canvas px right and 10 up.
        k.input().fingerMoved(1, k.at(kOnPad + glm::vec2(30, -10)));
        k.w.frames(1);
        EXPECT_NEAR(k.touch().axis("Aim", "Horizontal"), 30 * c.sensitivity, 1e-3);
        EXPECT_NEAR(k.touch().axis("Aim", "Vertical"), 10 * c.sensitivity, 1e-3);
        EXPECT_EQ(k.touch().axis("Aim", "Sideways"), 0.0f);
        // Resting: no drag.
        k.w.frames(1);
        EXPECT_EQ(k.touch().axis("Aim", "Horizontal"), 0.0f);
        EXPECT_EQ(k.touch().axis("Aim", "Vertical"), 0.0f);
        // Left and down are negative.
        k.input().fingerMoved(1, k.at(kOnPad + glm::vec2(10, 0)));
        k.w.frames(1);
        EXPECT_NEAR(k.touch().axis("Aim", "Horizontal"), -20 * c.sensitivity, 1e-3);
        EXPECT_NEAR(k.touch().axis("Aim", "Vertical"), -10 * c.sensitivity, 1e-3);
    }
}

TEST(TouchControls, TapIsSeenInExactlyOneFrame)
{
    struct Case {
        const char* what;
        int heldFrames;
        glm::vec2 releaseOffset;
        bool tap;
    };
    const Case cases[] = {
        {"quick", 3, {0, 0}, true},
        {"quick with a little wobble", 5, {8, -6}, true},
        {"within one frame", 0, {0, 0}, true},
        {"long press", 60, {0, 0}, false},
        {"a drag", 3, {60, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controls k;
        k.input().fingerDown(4, k.at(kOnZoom));
        if (c.heldFrames > 0)
            k.w.frames(c.heldFrames);
        EXPECT_FALSE(k.touch().tapped("Zoom"));
        // A tap area never reads as a held button.
        EXPECT_FALSE(k.touch().buttonHeld("Zoom") || k.touch().buttonDown("Zoom"));
        k.input().fingerUp(4, k.at(kOnZoom + c.releaseOffset));
        k.w.frames(1);
        EXPECT_EQ(k.touch().tapped("Zoom"), c.tap);
        k.w.frames(1);
        EXPECT_FALSE(k.touch().tapped("Zoom"));
    }
}

TEST(TouchControls, EachFingerKeepsTheControlItFirstTouched)
{
    Controls k;
    k.input().fingerDown(1, k.at(kOnPad));
    k.input().fingerDown(2, k.at(kOnFire));
    // Started outside every control: does nothing, even once it slides onto one.
    k.input().fingerDown(3, k.at(kOnNothing));
    k.w.frames(1);
    EXPECT_TRUE(k.touch().buttonDown("Fire"));
    EXPECT_TRUE(k.touch().buttonHeld("Fire"));
    EXPECT_TRUE(k.touch().buttonHeld("Aim"));

    k.input().fingerMoved(1, k.at(kOnPad + glm::vec2(20, 0)));
    k.input().fingerMoved(3, k.at(kOnPad));
    k.w.frames(1);
    EXPECT_NEAR(k.touch().axis("Aim", "Horizontal"), 20 * k.pad->sensitivity, 1e-3);
    EXPECT_TRUE(k.touch().buttonHeld("Fire"));
    EXPECT_FALSE(k.touch().buttonDown("Fire"));

    // The aiming finger wanders over the fire button: it still aims, and does not fire.
    k.input().fingerMoved(1, k.at(kOnFire));
    k.input().fingerUp(2, k.at(kOnFire));
    k.w.frames(1);
    EXPECT_TRUE(k.touch().buttonUp("Fire"));
    EXPECT_GT(k.touch().axis("Aim", "Horizontal"), 0.0f);
    k.w.frames(1);
    EXPECT_FALSE(k.touch().buttonHeld("Fire"));
    EXPECT_TRUE(k.touch().buttonHeld("Aim"));
}

TEST(TouchControls, KeysAndTheMouseWorkTheControlsOnADesktop)
{
    struct Case {
        Key key;
        const char* control;
    };
    for (const Case& c :
        {Case {Key::Space, "Fire"}, Case {Key::B, "Breath"}, Case {Key::LeftShift, "Breath"}}) {
        SCOPED_TRACE(keyName(c.key));
        Controls k;
        k.input().keyEvent(c.key, true);
        k.w.frames(1);
        EXPECT_TRUE(k.touch().buttonDown(c.control));
        EXPECT_TRUE(k.touch().buttonHeld(c.control));
        k.w.frames(1);
        EXPECT_TRUE(k.touch().buttonHeld(c.control));
        EXPECT_FALSE(k.touch().buttonDown(c.control));
        k.input().keyEvent(c.key, false);
        k.w.frames(1);
        EXPECT_TRUE(k.touch().buttonUp(c.control));
        EXPECT_FALSE(k.touch().buttonHeld(c.control));
        // Pressed and let go between two frames: still a press.
        k.input().keyEvent(c.key, true);
        k.input().keyEvent(c.key, false);
        k.w.frames(1);
        EXPECT_TRUE(k.touch().buttonDown(c.control) && k.touch().buttonUp(c.control));
    }

    Controls k;
    // The left button is a finger: it presses buttons and drags pads.
    k.input().mouseButton(0, true, k.at(kOnFire));
    k.w.frames(1);
    EXPECT_TRUE(k.touch().buttonDown("Fire"));
    k.input().mouseButton(0, false, k.at(kOnFire));
    k.input().mouseButton(0, true, k.at(kOnPad));
    k.input().mouseMoved(k.at(kOnPad + glm::vec2(-40, 0)), {-40, 0});
    k.w.frames(1);
    EXPECT_TRUE(k.touch().buttonUp("Fire"));
    EXPECT_NEAR(k.touch().axis("Aim", "Horizontal"), -40 * k.pad->sensitivity, 1e-3);
    k.input().mouseButton(0, false, k.at(kOnPad + glm::vec2(-40, 0)));
    // Without a button, plain motion turns only a mouse-look pad...
    k.input().mouseMoved(k.at(kOnNothing), {10, 0});
    k.w.frames(1);
    EXPECT_EQ(k.touch().axis("Aim", "Horizontal"), 0.0f);
    k.pad->mouseLook = true;
    k.input().mouseMoved(k.at(kOnNothing), {10, -4});
    k.w.frames(1);
    EXPECT_NEAR(k.touch().axis("Aim", "Horizontal"), 10 * k.pad->sensitivity, 1e-3);
    EXPECT_NEAR(k.touch().axis("Aim", "Vertical"), 4 * k.pad->sensitivity, 1e-3);
    // ...and a drag on it counts once, not as both a finger and the mouse.
    k.input().mouseButton(0, true, k.at(kOnPad));
    k.input().mouseMoved(k.at(kOnPad + glm::vec2(10, 0)), {10, 0});
    k.w.frames(1);
    EXPECT_NEAR(k.touch().axis("Aim", "Horizontal"), 10 * k.pad->sensitivity, 1e-3);
}

TEST(TouchControls, DisabledControlReportsNothing)
{
    Controls k;
    k.input().fingerDown(1, k.at(kOnPad));
    k.input().fingerDown(2, k.at(kOnFire));
    k.w.frames(1);
    k.touch().setEnabled("Fire", false);
    k.touch().setEnabled("Aim", false);
    EXPECT_FALSE(k.touch().enabled("Fire"));
    EXPECT_FALSE(k.touch().buttonHeld("Fire") || k.touch().buttonDown("Fire"));

    k.input().keyEvent(Key::Space, true);
    k.input().fingerMoved(1, k.at(kOnPad + glm::vec2(30, 0)));
    k.input().fingerDown(3, k.at(kOnZoom));
    k.input().fingerUp(3, k.at(kOnZoom));
    k.w.frames(1);
    EXPECT_FALSE(
        k.touch().buttonHeld("Fire") || k.touch().buttonDown("Fire") || k.touch().buttonUp("Fire"));
    EXPECT_EQ(k.touch().axis("Aim", "Horizontal"), 0.0f);
    EXPECT_TRUE(k.touch().tapped("Zoom"));

    // Enabled again, the control does not take back the finger it let go of, but the held key
    // and a new finger work.
    k.touch().setEnabled("Fire", true);
    k.touch().setEnabled("Aim", true);
    k.input().fingerMoved(1, k.at(kOnPad + glm::vec2(60, 0)));
    k.w.frames(1);
    EXPECT_TRUE(k.touch().enabled("Fire"));
    EXPECT_TRUE(k.touch().buttonDown("Fire"));
    EXPECT_EQ(k.touch().axis("Aim", "Horizontal"), 0.0f);
    k.input().keyEvent(Key::Space, false);
    k.w.frames(1);
    EXPECT_TRUE(k.touch().buttonUp("Fire"));
    EXPECT_FALSE(k.touch().buttonHeld("Fire"));
    k.input().fingerDown(4, k.at(kOnFire));
    k.w.frames(1);
    EXPECT_TRUE(k.touch().buttonDown("Fire"));

    // A name no control has answers nothing.
    EXPECT_FALSE(k.touch().enabled("Jump"));
    EXPECT_FALSE(
        k.touch().buttonHeld("Jump") || k.touch().buttonDown("Jump") || k.touch().tapped("Jump"));
    EXPECT_EQ(k.touch().axis("Jump", "Vertical"), 0.0f);
}

// The controls are kept from one change of the scene to the next: each change below, made
// between frames after the controls were first read, is seen in the next frame.
TEST(TouchControls, ControlsFollowTheChangesOfTheScene)
{
    struct Case {
        const char* name;
        std::function<void(Controls&)> change;
        const char* control;
        bool held;
    };
    const Case cases[] = {
        {"the button's object deactivated", [](Controls& k) { k.fire->object().setActive(false); },
            "Fire", false},
        {"its canvas deactivated", [](Controls& k) { k.fire->object().parent()->setActive(false); },
            "Fire", false},
        {"deactivated and activated again",
            [](Controls& k) {
                k.fire->object().setActive(false);
                k.w.frames(1);
                k.fire->object().setActive(true);
            },
            "Fire", true},
        {"the button disabled", [](Controls& k) { k.fire->setEnabled(false); }, "Fire", false},
        {"the button destroyed", [](Controls& k) { k.fire->object().destroy(); }, "Fire", false},
        {"a button added",
            [](Controls& k) {
                SceneObject& canvas = *k.fire->object().parent();
                Controls::button(canvas, "Jump", {-280, 220}, {-80, 300}, {"Space"});
            },
            "Jump", true},
        {"a button's object moved onto a canvas",
            [](Controls& k) {
                SceneObject& loose = k.w.scene().createObject("Loose");
                k.w.frames(1);
                loose.setParent(k.fire->object().parent());
                TouchButton& b = loose.addBehaviour<TouchButton>();
                b.controlName = "Loose";
                b.keys = {"Space"};
            },
            "Loose", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls k;
        k.w.frames(1);
        c.change(k);
        k.input().keyEvent(Key::Space, true);
        k.w.frames(1);
        EXPECT_EQ(k.touch().buttonHeld(c.control), c.held);
        EXPECT_EQ(k.touch().enabled(c.control), c.held);
    }
}

} // namespace
