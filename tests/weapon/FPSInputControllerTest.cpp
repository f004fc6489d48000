/*
 * Feeds keys, fingers, slider moves and gamepad events into a simulated engine, steps it frame by
 * frame and checks what reaches the rifle, the view, the walking motor and the breath gauge. Two
 * fixtures set the stage: one builds a small mission by hand, the other loads the real stage scene
 * and measures how far the camera turns. Stored settings have to be written before a fixture
 * creates or loads its objects. An event by itself shows nothing until frames are run, so the
 * tests alternate between sending input and stepping time. Expected durations are counted in
 * frames of a sixtieth of a second.
 */
#include "TestWorld.h"

#include "core/GameController.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/input/Pad.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/render/ViewCamera.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "weapon/FPSController.h"
#include "weapon/FPSInputController.h"
#include "weapon/Gun.h"
#include "weapon/GunHanddle.h"
#include "weapon/WalkingMotor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Seconds in one simulated frame, which is why the frame counts expected below are seconds times
// 60.
constexpr float kFrame = 1.0f / 60.0f;

// A mission screen on a 1280 x 720 canvas: the aiming pad on the left half, the fire and
// breath buttons (pressed by Space and B here, and by the pad through their bindings), the zoom
// slider and the scope picture, which starts hidden as it does in the scenes. The player carries
// the view, its motor, the rack with two rifles, and the input mapping.
struct Mission {
    // The pointers below refer to objects in this world's scene. They are filled by buildScreen
    // and buildPlayer, which the constructor calls before the first frame.
    TestWorld w;
    UiImage* gauge = nullptr;
    UiSlider* slider = nullptr;
    SceneObject* scope = nullptr;
    TouchPad* pad = nullptr;
    FPSController* view = nullptr;
    WalkingMotor* motor = nullptr;
    GunHanddle* rack = nullptr;
    FPSInputController* input = nullptr;
    std::vector<Gun*> rifles;

    // heldAtStart: keys already down in the mission's first frame.
    explicit Mission(std::optional<float> breathTimer = std::nullopt,
        const std::vector<Key>& heldAtStart = {},
        std::optional<float> lookSensitivity = std::nullopt,
        const std::function<void(TestWorld&)>& storeSettings = {})
    {
        // The store is filled before the scene exists, so the behaviours find the values when they
        // start. An empty function is skipped, and the two optional arguments are written after
        // it, so they win if it sets the same keys.
        if (storeSettings)
            storeSettings(w);
        if (breathTimer)
            w.store.setFloat("BreathTimer", *breathTimer);
        if (lookSensitivity)
            w.store.setFloat("lookSensitivity", *lookSensitivity);
        buildScreen();
        buildPlayer();
        // Listening starts before the first frame, so the journal holds the shot notices from the
        // beginning of the mission, and shotsAnnounced can count them there.
        w.center().AddObserver(
            w.probe(w.scene().createObject("Listener"), "listener"), "OnBulletFire");
        for (Key k : heldAtStart)
            keyDown(k);
        // The caller gets a mission that is one frame old: the gauge has already filled for a
        // sixtieth of a second, and the held keys have been read once.
        w.frames(1);
    }

    void buildScreen()
    {
        SceneObject& canvas = w.scene().createObject("Canvas");
        // With this height the pad's anchors of 0 to 0.5 come to 640 pixels across, the width the
        // drag test works out its degrees from.
        canvas.addBehaviour<UiCanvas>().referenceHeight = 720;
        SceneObject& padObject = place(canvas, "TouchpadGun", {0, 0}, {0.5f, 1});
        pad = &padObject.addBehaviour<TouchPad>();
        pad->controlName = "TouchpadGun";
        pad->sensitivity = 0.01f;
        button(canvas, "Fire", "ButtonShoot", "Space", "fire");
        SceneObject& breath
            = button(canvas, "HoldBreathButton", "HoldBreathButton", "B", "holdBreath");
        // The gauge picture sits on the breath button's own object, so finding the button is also
        // the way to the picture.
        gauge = &breath.addBehaviour<UiImage>();
        slider = &place(canvas, "Zoom", {0.9f, 0.1f}, {0.95f, 0.6f}).addBehaviour<UiSlider>();
        scope = &w.scene().createObject("scopeImage", &canvas);
        // Hidden before the first frame, so the input controller has to find an inactive object by
        // itself.
        scope->setActive(false);
    }

    // Anchors are fractions of the canvas: 0.8 to 0.85 across 1280 pixels makes a button 64 pixels
    // wide.
    SceneObject& place(
        SceneObject& canvas, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax)
    {
        SceneObject& o = w.scene().createObject(name, &canvas);
        auto& r = o.addBehaviour<UiRect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        return o;
    }

    SceneObject& button(SceneObject& canvas, const std::string& name, const std::string& control,
        const std::string& key, const std::string& binding)
    {
        // Both buttons get the same rectangle. That does not matter here, because they are pressed
        // by key or by pad binding, and the fingers in these tests stay on the left half.
        SceneObject& o = place(canvas, name, {0.8f, 0.7f}, {0.85f, 0.8f});
        auto& b = o.addBehaviour<TouchButton>();
        b.controlName = control;
        // The key is given by name, while the binding is what lets a gamepad control press the
        // same button.
        b.keys = {key};
        b.binding = binding;
        return o;
    }

    void buildPlayer()
    {
        SceneObject& player = w.scene().createObject("Player");
        SceneObject& camera = w.scene().createObject("FPSCamera", &player);
        auto& viewCamera = camera.addBehaviour<ViewCamera>();
        // The order of creation matters: rifles[0] is expected in hand at the start and rifles[1]
        // after one change.
        for (const char* name : {"Rifle0", "Rifle1"})
            rifles.push_back(&w.scene().createObject(name, &camera).addBehaviour<Gun>());
        motor = &player.addBehaviour<WalkingMotor>();
        view = &player.addBehaviour<FPSController>();
        rack = &player.addBehaviour<GunHanddle>();
        // The rack is handed its camera here. The input controller gets no links from the fixture,
        // because finding them is part of what is tested.
        rack->FPScamera = &viewCamera;
        input = &player.addBehaviour<FPSInputController>();
    }

    void keyDown(Key key) { w.engine->input().keyEvent(key, true); }
    // Pressed for one frame, then let go.
    void pressPad(PadButton button)
    {
        // The frame has to come between the two events for the press to be seen while it is down.
        // The release is not stepped, so it shows in whatever frame the caller runs next.
        w.engine->input().padButton(button, true);
        w.frames(1);
        w.engine->input().padButton(button, false);
    }
    void keyUp(Key key) { w.engine->input().keyEvent(key, false); }
    // Down for one frame, then let go.
    void press(Key key)
    {
        // Two presses in a row leave no frame with the key up in between, yet the aiming tests
        // expect both to count. The input therefore has to register the press itself and not just
        // compare the key's state from one frame to the next.
        keyDown(key);
        w.frames(1);
        keyUp(key);
    }

    // The comparison is exact: a sway target that is merely close to zero does not count as
    // steady.
    bool steady() const { return view->breathHolderValtarget == 0.0f; }
    // Frames from now in which the aim is steadied, until it no longer is.
    int framesSteady()
    {
        // A frame is run before each look at the state, so the result is 0 if the steadiness ends
        // in the very next frame. The frame that ends it has been run but is not counted. The loop
        // has no limit of its own, so call this where the breath is bound to run out.
        int count = 0;
        for (w.frames(1); steady(); w.frames(1))
            ++count;
        return count;
    }
    // Frames from now until the button takes presses again.
    int framesLocked()
    {
        // Counts the same way as framesSteady: the frame in which the lock opens is run but left
        // out of the count.
        int count = 0;
        for (w.frames(1); input->isStopBreath; w.frames(1))
            ++count;
        return count;
    }
    int shotsAnnounced() const
    {
        // The total runs from the start of the mission, so a test with several pulls expects the
        // sum.
        return static_cast<int>(
            std::count(w.journal.begin(), w.journal.end(), "listener:OnBulletFire"));
    }
};

TEST(FPSInputController, FindsItsPartsAndStartsWithAnEmptyGauge)
{
    struct Case {
        // Without a stored value the gauge is expected to hold the standard 10 seconds.
        std::optional<float> stored;
        float capacity;
    };
    // One breath upgrade adds 5 seconds.
    for (const Case& c : {Case {std::nullopt, 10}, Case {15, 15}}) {
        SCOPED_TRACE(std::to_string(c.capacity) + " s");
        Mission m(c.stored);
        // The fixture set none of these links, so the controller must have made them itself by the
        // end of the first frame.
        EXPECT_EQ(m.input->FPSmotor.get(), m.view);
        EXPECT_EQ(m.input->gunHanddle.get(), m.rack);
        EXPECT_EQ(m.input->zoomSlider.get(), m.slider);
        EXPECT_EQ(m.input->scopeImage.get(), m.scope) << "found though hidden";
        EXPECT_EQ(m.input->breathButton.get(), &m.gauge->object());
        EXPECT_EQ(m.w.engine->time().targetFrameRate(), 60);
        EXPECT_FLOAT_EQ(m.input->breathTimerConst, c.capacity);
        EXPECT_NEAR(m.gauge->fillAmount(), kFrame / c.capacity, 1e-5f) << "one frame of filling";

        // The constructor has already run one frame. For 10 seconds, 594 more frames make 595, or
        // 9.92 s, which is just short of full; the next 0.1 s adds 6 and passes the 600 needed.
        m.w.seconds(c.capacity - 0.1f);
        EXPECT_LT(m.gauge->fillAmount(), 1.0f);
        m.w.seconds(0.1f);
        EXPECT_FLOAT_EQ(m.gauge->fillAmount(), 1.0f);
        m.w.seconds(5);
        EXPECT_FLOAT_EQ(m.gauge->fillAmount(), 1.0f);
        // The timer may step past the capacity by one frame before the filling stops, but it must
        // not go on growing during the five seconds that follow.
        EXPECT_LE(m.input->breathTimer, c.capacity + kFrame) << "it stops filling when full";
    }
}

TEST(FPSInputController, AHeldBreathLastsAsLongAsTheGaugeAndThenLocksTheButton)
{
    struct Case {
        const char* what;
        // The stored capacity, the filling time and the expected hold are in seconds.
        std::optional<float> stored;
        float fillFor;
        float holds;
    };
    // The breath is used up as fast as it is gathered: 5 s of filling gives 5 s of holding, while
    // 11 s in a gauge of 10 still gives 10.
    const Case cases[] = {
        {"a full gauge", std::nullopt, 11, 10},
        {"a full gauge with one upgrade", 15, 16, 15},
        {"a half full gauge", std::nullopt, 5, 5},
        {"an empty gauge", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission m(c.stored);
        m.w.seconds(c.fillFor);
        m.press(Key::B);
        // The press is accepted even with an empty gauge. If it were not, the timings below would
        // measure nothing, so the test stops here.
        ASSERT_TRUE(m.input->isStopBreath);
        EXPECT_NEAR(m.framesSteady(), c.holds * 60, 2) << "held only as long as the gauge lasts";

        // Locked: a press in the next three seconds is refused.
        m.w.seconds(1.5f);
        // The timer is read before the refused press, which takes one frame. It must have gone
        // down by just that frame, so the countdown goes on during the lock.
        const float timer = m.input->breathTimer;
        m.press(Key::B);
        EXPECT_FALSE(m.steady());
        EXPECT_NEAR(m.input->breathTimer, timer - kFrame, 1e-4f) << "the press did not refill it";
        // Adds up the whole lock: the frame that ended framesSteady, 90 frames for the 1.5 s, one
        // for the refused press, and whatever is left. Together they should come to 180.
        const int locked = 1 + 90 + 1 + m.framesLocked();
        EXPECT_NEAR(locked, 3 * 60, 2);

        // Then it reads empty three more seconds, and fills in the full time.
        m.w.seconds(2.9f);
        // The lock has been open for 2.9 s and the picture still shows exactly zero. This fits a
        // timer that ran on to about -3 during the lock and has to climb back to 0 before anything
        // is drawn.
        EXPECT_EQ(m.gauge->fillAmount(), 0.0f);
        m.w.seconds(0.2f);
        EXPECT_GT(m.gauge->fillAmount(), 0.0f);
        // By now 3.1 s have passed since the lock opened, 0.1 s of them visible filling. For a
        // gauge of 10 this wait brings the filling to about 9.9 s, and the next 0.2 s takes it
        // past full.
        m.w.seconds(m.input->breathTimerConst - 0.2f);
        EXPECT_LT(m.gauge->fillAmount(), 1.0f);
        m.w.seconds(0.2f);
        EXPECT_FLOAT_EQ(m.gauge->fillAmount(), 1.0f);
    }
}

TEST(FPSInputController, APressInTheFirstFrameFindsTheGaugeEmpty)
{
    // The picture starts drawn full; the gauge itself does not.
    Mission m(std::nullopt, {Key::B});
    // Pressing with nothing in the gauge still costs the player the lock: no steady frame is
    // gained, and the button is out of use for three seconds.
    EXPECT_TRUE(m.input->isStopBreath);
    EXPECT_EQ(m.gauge->fillAmount(), 0.0f);
    EXPECT_EQ(m.framesSteady(), 0);
    // The lock was already running in the constructor's frame and in the one framesSteady used,
    // and the tolerance of two frames allows for that.
    EXPECT_NEAR(m.framesLocked(), 3 * 60, 2);
}

TEST(FPSInputController, TheBreathCannotBeLetGoEarly)
{
    Mission m;
    // One second more than the gauge needs, so the hold starts from a full 10 seconds.
    m.w.seconds(11);
    m.keyDown(Key::B);
    m.w.seconds(1);
    m.keyUp(Key::B);
    m.w.seconds(1);
    EXPECT_TRUE(m.steady());
    m.press(Key::B);
    EXPECT_TRUE(m.steady()) << "a second press neither ends nor restarts it";
    // One second with the key down, one with it up and one frame for the second press leave about
    // 8 of the 10 seconds. A restart would have left about 10, and letting go early would have
    // left none.
    EXPECT_NEAR(m.framesSteady(), 8 * 60, 2);
}

TEST(FPSInputController, TheSliderZoomsTheRifleAndShowsTheScope)
{
    struct Case {
        float slider;
        bool scope;
        float zoomValue;
    };
    // The rifle's zoom value runs against the slider, as 1 minus its position: 0.25 gives 0.75.
    // The scope appears as soon as the slider leaves 0, even at 0.01.
    const Case cases[] = {{0, false, 1}, {0.01f, true, 0.99f}, {0.25f, true, 0.75f}, {1, true, 0}};
    Mission m;
    for (const Case& c : cases) {
        SCOPED_TRACE("slider " + std::to_string(c.slider));
        m.slider->setValue(c.slider);
        m.w.frames(1);
        EXPECT_EQ(m.scope->activeSelf(), c.scope);
        ASSERT_TRUE(m.rack->CurrentGun);
        EXPECT_FLOAT_EQ(m.rack->CurrentGun->ZoomValue, c.zoomValue);
    }
    // The scope is showing after the last case, so this checks that it is hidden again and not
    // merely that it started hidden.
    m.slider->setValue(0);
    m.w.frames(1);
    EXPECT_FALSE(m.scope->activeSelf()) << "back to no zoom";
}

TEST(FPSInputController, DraggingOnTheTouchPadTurnsTheView)
{
    // The pad is 640 pixels wide; the camera's 60 degree field is 91.49 degrees wide on the
    // 16:9 screen, and a drag across the pad turns that far, times the stored look sensitivity.
    constexpr float kDegreesPerPixel = 91.49f / 640.0f;
    // With a sensitivity of 1, the drag of 30 right and 10 up turns the view 30 * 0.143 = 4.29
    // degrees right and 1.43 up. A stored 100 is held to 4 and gives four times that.
    struct Case {
        glm::vec2 drag;
        float stored;
        // What the stored value gives: an out-of-range one is brought within 0.25 to 4.
        float lookSensitivity;
    };
    const Case cases[] = {{{30, -10}, 1.0f, 1.0f}, {{-20, 40}, 1.0f, 1.0f}, {{30, -10}, 2.5f, 2.5f},
        {{30, -10}, 0.25f, 0.25f}, {{30, -10}, 100.0f, 4.0f}, {{30, -10}, 0.0f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x << ", " << c.drag.y << " stored " << c.stored);
        Mission m(std::nullopt, {}, c.stored);
        Input& input = m.w.engine->input();
        const glm::vec2 onPad {300, 400};
        // The finger lands and gets a frame of its own, so the later move counts as a drag from a
        // known point.
        input.fingerDown(1, onPad);
        m.w.frames(1);
        input.fingerMoved(1, onPad + c.drag);
        // Two frames, because a behaviour that runs before the pad in a frame sees the movement
        // one frame later.
        m.w.frames(2);
        // Up is positive; taken once whichever of the two runs first in a frame.
        const glm::vec2 turn
            = glm::vec2(c.drag.x, -c.drag.y) * kDegreesPerPixel * c.lookSensitivity;
        EXPECT_NEAR(m.view->rotationXtemp, turn.x, 1e-2f);
        EXPECT_NEAR(m.view->rotationYtemp, turn.y, 1e-2f);
        // The temp angles checked above are the target, which the drag moves at once. The real
        // angles follow gradually and get a second to arrive.
        m.w.frames(60);
        EXPECT_EQ(m.view->mouseDirection, glm::vec2(0.0f)) << "a finger at rest does not turn";
        EXPECT_NEAR(m.view->rotationX, turn.x, 1e-2f);
        EXPECT_NEAR(m.view->rotationY, turn.y, 1e-2f);
    }
}

TEST(FPSInputController, TheFireButtonPullsTheTriggerOncePerPress)
{
    Mission m;
    // Past the fire rate of a shot at time 0.
    m.w.seconds(1);
    // Held for a second: one pull, announced 0.3 s later.
    m.keyDown(Key::Space);
    m.w.seconds(1);
    m.keyUp(Key::Space);
    m.w.frames(1);
    EXPECT_EQ(m.shotsAnnounced(), 1);
    EXPECT_EQ(m.rifles[0]->gunState, Gun::Cooldown) << "the current rifle fired";
    // Every pull is announced, even one the bolt refuses.
    m.press(Key::Space);
    // Longer than the 0.3 s between a pull and its notice. The count expected next includes the
    // pull from the first part of the test.
    m.w.seconds(0.5f);
    EXPECT_EQ(m.shotsAnnounced(), 2);
}

TEST(FPSInputController, KeysReloadAndChangeRifles)
{
    Mission m;
    ASSERT_EQ(m.rack->CurrentGun.get(), m.rifles[0]);
    m.press(Key::R);
    // One frame after the key, the request is already in place and the clip reads empty.
    EXPECT_EQ(m.rifles[0]->gunState, Gun::ReloadRequested);
    EXPECT_EQ(m.rifles[0]->Clip, 0);
    // The change comes straight after the reload request, so asking for a reload does not keep the
    // player from switching rifles.
    m.press(Key::Q);
    EXPECT_EQ(m.rack->CurrentGun.get(), m.rifles[1]);
    m.press(Key::Q);
    EXPECT_EQ(m.rack->CurrentGun.get(), m.rifles[0]) << "round to the first";
}

// Zeroing: each press moves the current rifle's aim by a thousandth of the bullet's direction.
TEST(FPSInputController, ZXCVCorrectTheCurrentRiflesAimOneStepAPress)
{
    // The offset is in whole steps, so it can be compared exactly. In the last case X, X and Z
    // give 1 + 1 - 1 = 1 upright, and the two V presses give 2 sideways.
    struct Case {
        std::vector<Key> presses;
        glm::vec2 offset;
    };
    const Case cases[] = {
        {{Key::Z}, {0, -1}},
        {{Key::X}, {0, 1}},
        {{Key::C}, {-1, 0}},
        {{Key::V}, {1, 0}},
        {{Key::X, Key::X, Key::V, Key::Z, Key::V}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.presses.size() << " presses, first " << keyName(c.presses.front()));
        Mission m;
        for (Key k : c.presses)
            m.press(k);
        EXPECT_EQ(m.rifles[0]->Offset, c.offset);
        EXPECT_EQ(m.rifles[1]->Offset, glm::vec2(0.0f)) << "only the rifle in hand";
    }

    // A fresh mission, so that the steps counted here start from zero for both rifles.
    Mission m;
    m.keyDown(Key::X);
    m.w.seconds(1);
    EXPECT_EQ(m.rifles[0]->Offset, glm::vec2(0, 1)) << "a held key is one press";
    m.keyUp(Key::X);
    m.press(Key::Q);
    m.press(Key::C);
    EXPECT_EQ(m.rifles[1]->Offset, glm::vec2(-1, 0)) << "the next rifle has its own";
    EXPECT_EQ(m.rifles[0]->Offset, glm::vec2(0, 1));
}

TEST(FPSInputController, TheKeyboardWalksJumpsAndBoosts)
{
    struct Case {
        std::vector<Key> keys;
        glm::vec3 direction;
    };
    // Arrow keys and letters mean the same. Two directions are added without scaling, so right and
    // up give (1, 0, 1), and opposite keys cancel out.
    const Case cases[] = {
        {{}, {0, 0, 0}},
        {{Key::W}, {0, 0, 1}},
        {{Key::Down}, {0, 0, -1}},
        {{Key::A}, {-1, 0, 0}},
        {{Key::Right, Key::Up}, {1, 0, 1}},
        {{Key::D, Key::A}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        Mission m;
        for (Key k : c.keys)
            m.keyDown(k);
        m.w.frames(1);
        EXPECT_EQ(m.view->direction, c.direction);
    }

    Mission m;
    m.keyDown(Key::E);
    m.keyDown(Key::LeftShift);
    m.w.frames(1);
    EXPECT_TRUE(m.motor->inputJump);
    EXPECT_FLOAT_EQ(m.motor->boostMultiplier, 1.7f);
    m.keyUp(Key::E);
    m.keyUp(Key::LeftShift);
    m.w.frames(1);
    EXPECT_FALSE(m.motor->inputJump);
    // One frame after Shift is released the boost has begun to fall but need not have reached 1,
    // so the check asks for less than the full value and no exact number.
    EXPECT_LT(m.motor->boostMultiplier, 1.7f) << "relaxing back to 1";
}

// What the player's input could have moved, and the clock.
struct Held {
    // The clock takes part in the comparison because a pause has to stop it too. A test in which
    // time is meant to pass must level this field first.
    double time;
    // Compared by address, so a change to the other rifle shows even if both are in the same
    // state.
    const Gun* rifle;
    int gunState;
    int clip;
    int ammoIn;
    float zoomValue;
    bool scope;
    glm::vec2 lookTarget;
    glm::vec2 look;
    // Taken from isStopBreath, which stays true through the lock that follows a held breath as
    // well as during the hold.
    bool holdingBreath;
    glm::vec3 walking;
    int shotsAnnounced;
    glm::vec2 aimCorrection;
    // Compares the members one by one and the numbers exactly, so the smallest drift counts as a
    // change. A field added here joins the check without further work.
    bool operator==(const Held&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Held& h)
{
    // GoogleTest prints a snapshot through this operator when a comparison fails, so the message
    // says which value moved.
    return out << "time " << h.time << ", rifle " << h.rifle << " in state " << h.gunState
               << " with " << h.ammoIn << " + " << h.clip << ", zoom " << h.zoomValue
               << (h.scope ? " scoped" : "") << ", look target " << h.lookTarget.x << " "
               << h.lookTarget.y << ", look " << h.look.x << " " << h.look.y
               << (h.holdingBreath ? ", holding the breath" : "") << ", walking " << h.walking.x
               << " " << h.walking.z << ", " << h.shotsAnnounced
               << " shots heard, aim corrected by " << h.aimCorrection.x << " "
               << h.aimCorrection.y;
}

Held held(const Mission& m)
{
    const Gun* rifle = m.rack->CurrentGun.get();
    // The values are matched to the fields of Held by position, so the two lists have to be kept
    // in the same order. A rifle must be in hand, which is so once a mission is built.
    return {m.w.engine->time().time(), rifle, rifle->gunState, rifle->Clip, rifle->AmmoIn,
        rifle->ZoomValue, m.scope->activeSelf(), {m.view->rotationXtemp, m.view->rotationYtemp},
        {m.view->rotationX, m.view->rotationY}, m.input->isStopBreath, m.motor->inputMoveDirection,
        m.shotsAnnounced(), rifle->Offset};
}

TEST(FPSInputController, UnderThePausePanelNoInputReachesTheRifleOrTheView)
{
    // The first step runs while the game is live and prepares the situation; the second runs under
    // the pause and must leave no trace.
    struct Case {
        const char* what;
        std::function<void(Mission&)> beforeThePause;
        std::function<void(Mission&)> whilePaused;
    };
    const auto nothing = [](Mission&) {};
    const Case cases[] = {
        {"fire", nothing, [](Mission& m) { m.press(Key::Space); }},
        {"aim", nothing,
            [](Mission& m) {
                Input& input = m.w.engine->input();
                input.fingerDown(1, {300, 400});
                // Frames are run between the touch events so that the drag would be noticed if the
                // pad were still listening.
                m.w.frames(1);
                input.fingerMoved(1, {340, 380});
                m.w.frames(1);
                input.fingerUp(1, {340, 380});
            }},
        {"zoom with the slider", nothing, [](Mission& m) { m.slider->setValue(1.0f); }},
        {"zoom with the keys", nothing, [](Mission& m) { m.press(Key::Plus); }},
        {"hold the breath", [](Mission& m) { m.w.seconds(5); },
            [](Mission& m) { m.press(Key::B); }},
        {"reload", nothing, [](Mission& m) { m.press(Key::R); }},
        {"change rifles", nothing, [](Mission& m) { m.press(Key::Q); }},
        {"correct the aim", nothing,
            [](Mission& m) {
                // The second V keeps the set from cancelling out: Z undoes X and C undoes V, but
                // the last V would leave an offset of (1, 0) if the keys got through.
                for (Key k : {Key::Z, Key::X, Key::C, Key::V, Key::V})
                    m.press(k);
            }},
        {"walk", nothing, [](Mission& m) { m.keyDown(Key::W); }},
        {"nothing, with the aim swaying",
            [](Mission& m) {
                // No input is involved here. The sway moves the aim by itself, and the pause has
                // to freeze that movement as well.
                m.view->Noise = true;
                m.w.seconds(1);
            },
            nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission m;
        GameController& mission
            = m.w.scene().createObject("GameController").addBehaviour<GameController>();
        // Past the fire rate of a shot at time 0.
        m.w.seconds(1);
        c.beforeThePause(m);
        mission.pauseGame();
        // Taken after the pause begins, so whatever the preparation did is part of the reference.
        const Held paused = held(m);

        c.whilePaused(m);
        // The frames still run, but with a time scale of 0 the game clock does not advance, which
        // the comparison below relies on.
        m.w.seconds(1);

        EXPECT_EQ(m.w.engine->time().timeScale(), 0.0f);
        EXPECT_EQ(held(m), paused);
        mission.play();
        // Well over the 0.3 s a notice takes, so a pull saved up during the pause would have been
        // heard by now.
        m.w.seconds(1);
        EXPECT_EQ(m.shotsAnnounced(), 0) << "nothing pressed under the pause fires after it";
    }
}

// The camera's field, as the player sees it across a 16:9 screen.
float visibleWidthDegrees(const Mission& m)
{
    // The field of view is the vertical angle. The width scales its half-angle's tangent by the
    // aspect, not the angle itself: 60 degrees upright come to 91.49 across.
    const float half = glm::radians(m.view->FPSCamera->fieldOfView) / 2.0f;
    return glm::degrees(2.0f * std::atan(std::tan(half) * 16.0f / 9.0f));
}

TEST(FPSInputController, TheGamepadWorksEveryControlOfTheRifle)
{
    // One frame of travel and back to rest. The cases below fix two points: 0.3 must not count as
    // a pull, and 1.0 must.
    const auto trigger = [](Mission& m, float travel) {
        m.w.engine->input().padAxis(PadAxis::RightTrigger, travel);
        m.w.frames(1);
        m.w.engine->input().padAxis(PadAxis::RightTrigger, 0.0f);
    };
    struct Case {
        const char* what;
        // What the player does, followed by a check that also gets the state from just before it.
        std::function<void(Mission&)> use;
        std::function<void(const Mission&, const Held&)> check;
    };
    const Case cases[] = {
        {"the right trigger fires", [&](Mission& m) { trigger(m, 1.0f); },
            [](const Mission& m, const Held&) { EXPECT_EQ(m.shotsAnnounced(), 1); }},
        {"a light touch on the trigger does not", [&](Mission& m) { trigger(m, 0.3f); },
            [](const Mission& m, const Held&) { EXPECT_EQ(m.shotsAnnounced(), 0); }},
        {"A holds the breath",
            [](Mission& m) {
                m.w.seconds(5);
                m.pressPad(PadButton::A);
            },
            [](const Mission& m, const Held&) { EXPECT_TRUE(m.input->isStopBreath); }},
        {"X reloads", [](Mission& m) { m.pressPad(PadButton::X); },
            [](const Mission& m, const Held&) {
                EXPECT_EQ(m.rifles[0]->gunState, Gun::ReloadRequested);
            }},
        {"Y takes the next rifle", [](Mission& m) { m.pressPad(PadButton::Y); },
            [](const Mission& m, const Held&) {
                EXPECT_EQ(m.rack->CurrentGun.get(), m.rifles[1]);
            }},
        {"RB zooms in a step, twice",
            [](Mission& m) {
                m.pressPad(PadButton::RightShoulder);
                m.pressPad(PadButton::RightShoulder);
            },
            [](const Mission& m, const Held&) {
                // Each press moves the slider by 0.1, so two from the no-zoom end give 0.2, enough
                // to bring up the scope.
                EXPECT_FLOAT_EQ(m.slider->value(), 0.2f);
                EXPECT_TRUE(m.scope->activeSelf());
            }},
        {"LB zooms out a step",
            [](Mission& m) {
                // Starting half way leaves room for a step down; from 0 there would be nothing to
                // see.
                m.slider->setValue(0.5f);
                m.pressPad(PadButton::LeftShoulder);
            },
            [](const Mission& m, const Held&) { EXPECT_FLOAT_EQ(m.slider->value(), 0.4f); }},
        {"B and Back do nothing to the rifle",
            [](Mission& m) {
                m.pressPad(PadButton::B);
                m.pressPad(PadButton::Back);
            },
            [](const Mission& m, const Held& before) {
                Held after = held(m);
                // Time passes while the buttons are pressed, so the clock is levelled and the
                // remaining fields must match exactly.
                after.time = before.time;
                EXPECT_EQ(after, before);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission m;
        // Past the fire rate of a shot at time 0.
        m.w.seconds(1);
        const Held before = held(m);
        c.use(m);
        // Leaves time for a shot's notice to arrive before the check counts it.
        m.w.seconds(0.5f);
        c.check(m, before);
    }
}

// The stick turns the view at a rate that is a share of what the view shows, as the pad's drag
// does: zoomed in, the same tilt turns it less.
TEST(FPSInputController, TheRightStickTurnsTheViewByAShareOfItsVisibleWidth)
{
    struct Case {
        const char* what;
        // As the pad reports it, with up negative on the vertical axis, while the expected turn
        // counts up as positive.
        glm::vec2 reported;
        float slider;
        // Visible widths turned in the one second it is held.
        glm::vec2 widths;
    };
    // Full tilt turns half a visible width per second, and the tilt is measured from the edge of
    // the dead zone. With that edge at 0.2, a tilt of 0.6 is (0.6 - 0.2) / 0.8 = half way, which
    // gives 0.25.
    const Case cases[] = {
        {"at rest in the dead zone", {0.15f, -0.1f}, 0, {0, 0}},
        {"right at full tilt", {1, 0}, 0, {0.5f, 0}},
        {"up, half way past the dead zone", {0, -0.6f}, 0, {0, 0.25f}},
        {"left at full zoom", {-1, 0}, 1, {-0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission m;
        m.slider->setValue(c.slider);
        m.w.frames(2);
        // Measured after the zoom has taken effect, since the expected turn is a share of what the
        // camera shows at that moment.
        const float width = visibleWidthDegrees(m);
        const glm::vec2 start {m.view->rotationXtemp, m.view->rotationYtemp};
        Input& input = m.w.engine->input();
        input.padAxis(PadAxis::RightX, c.reported.x);
        input.padAxis(PadAxis::RightY, c.reported.y);
        m.w.frames(60);
        input.padAxis(PadAxis::RightX, 0);
        input.padAxis(PadAxis::RightY, 0);
        // One more frame at rest lets a turn that was read late arrive before the angles are
        // compared.
        m.w.frames(1);
        const glm::vec2 turned = glm::vec2(m.view->rotationXtemp, m.view->rotationYtemp) - start;
        // The view's own multipliers scale the turn too. Unzoomed, full tilt gives 0.5 * 91.49 =
        // 45.7 degrees before they are applied.
        const glm::vec2 expected
            = c.widths * width * glm::vec2(m.view->sensitivityXMult, m.view->sensitivityYMult);
        EXPECT_NEAR(turned.x, expected.x, 0.01f * width);
        EXPECT_NEAR(turned.y, expected.y, 0.01f * width);
    }
}

// How far the view turns for a drag of 30 pixels right and 10 up on the pad, or for the right
// stick held a sixth of a second up and to the right, with the zoom slider at sliderValue.
glm::vec2 turnFor(Mission& m, bool stick, float sliderValue)
{
    m.slider->setValue(sliderValue);
    m.w.frames(2);
    const glm::vec2 start {m.view->rotationXtemp, m.view->rotationYtemp};
    Input& input = m.w.engine->input();
    if (stick) {
        // Both axes are tilted, so one call gives a turn to compare sideways and upright.
        input.padAxis(PadAxis::RightX, 0.8f);
        input.padAxis(PadAxis::RightY, -0.8f);
        m.w.frames(10);
        input.padAxis(PadAxis::RightX, 0);
        input.padAxis(PadAxis::RightY, 0);
    } else {
        const glm::vec2 onPad {300, 400};
        // This finger is not lifted again, so a mission should be used for a single measured turn.
        input.fingerDown(1, onPad);
        m.w.frames(1);
        input.fingerMoved(1, onPad + glm::vec2(30, -10));
    }
    m.w.frames(2);
    return glm::vec2(m.view->rotationXtemp, m.view->rotationYtemp) - start;
}

// The scoped sensitivity takes the unzoomed one's place only while the zoom slider is off its
// no-zoom end, and an inverted look turns the other way vertically only: each a multiple of the
// turn the same input gives with nothing stored, for the pad and the stick alike.
TEST(FPSInputController, TheScopedSensitivityAndTheInvertedLookShapeTheTurn)
{
    // An empty optional leaves the key out of the store, which is a different case from storing 0.
    // The last field is the factor expected on each axis.
    struct Case {
        const char* what;
        std::optional<float> look;
        std::optional<float> scoped;
        std::optional<int> invert;
        float slider;
        glm::vec2 times;
    };
    // The scoped value obeys the same limits of 0.25 and 4. Without one, zooming in falls back to
    // 1 and not to the unzoomed setting, so a stored look of 2 has no effect there. The look is
    // inverted by exactly 1; a stored 5 counts as off.
    const Case cases[] = {
        {"nothing stored, zoomed in", {}, {}, {}, 0.7f, {1, 1}},
        {"scoped stored, not zoomed", 2.0f, 3.0f, {}, 0.0f, {2, 2}},
        {"scoped stored, zoomed in", 2.0f, 3.0f, {}, 0.7f, {3, 3}},
        {"scoped stored, a little zoom", 1.0f, 0.5f, {}, 0.1f, {0.5f, 0.5f}},
        {"look alone stored, zoomed in", 2.0f, {}, {}, 0.7f, {1, 1}},
        {"scoped too high", {}, 100.0f, {}, 1.0f, {4, 4}},
        {"scoped too low", {}, 0.0f, {}, 1.0f, {0.25f, 0.25f}},
        {"inverted", {}, {}, 1, 0.0f, {1, -1}},
        {"inverted, zoomed in", {}, 2.0f, 1, 0.7f, {2, -2}},
        {"inverted off", {}, {}, 0, 0.0f, {1, 1}},
        {"a damaged invert", {}, {}, 5, 0.0f, {1, 1}},
    };
    for (bool stick : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (stick ? " by the stick" : " by the pad"));
            Mission plain;
            // Measured at the same zoom as the case itself, so the effect of the zoom drops out
            // and the settings are what remains.
            const glm::vec2 baseline = turnFor(plain, stick, c.slider);
            // With a baseline near zero, multiplying it by the expected factor would prove
            // nothing, so the test requires a real turn on both axes.
            ASSERT_GT(std::abs(baseline.x), 0.01f);
            ASSERT_GT(std::abs(baseline.y), 0.01f);
            Mission m(std::nullopt, {}, c.look, [&c](TestWorld& w) {
                if (c.scoped)
                    w.store.setFloat("scopedLookSensitivity", *c.scoped);
                if (c.invert)
                    w.store.setInt("invertLook", *c.invert);
            });
            const glm::vec2 turn = turnFor(m, stick, c.slider);
            // A tenth of a percent of the baseline, plus a small fixed amount for rounding.
            EXPECT_NEAR(turn.x, baseline.x * c.times.x, 1e-3f * std::abs(baseline.x) + 1e-4f);
            EXPECT_NEAR(turn.y, baseline.y * c.times.y, 1e-3f * std::abs(baseline.y) + 1e-4f);
        }
    }
}

TEST(FPSInputController, APadUnpluggedMidPullLetsGoOfTheTriggerAndTheStick)
{
    Mission m;
    m.w.seconds(1);
    Input& input = m.w.engine->input();
    input.padAxis(PadAxis::RightTrigger, 1.0f);
    input.padAxis(PadAxis::RightX, 1.0f);
    m.w.frames(1);
    // The trigger arrives as a press of the on-screen fire button, through its binding. It has to
    // be down here for the release below to mean something.
    ASSERT_TRUE(m.w.engine->touch().buttonHeld("ButtonShoot"));
    // No axis is set back to zero first, so the removal alone has to release the trigger and
    // centre the stick.
    input.padRemoved();
    m.w.frames(1);
    EXPECT_FALSE(m.w.engine->touch().buttonHeld("ButtonShoot"));
    // Read one frame after the removal, so whatever the stick still turned is already included and
    // the next second must add nothing.
    const float turned = m.view->rotationXtemp;
    m.w.seconds(1);
    EXPECT_EQ(m.view->rotationXtemp, turned) << "the stick no longer turns the view";

    // Plugged in again: its first pull is a new one.
    input.padAxis(PadAxis::RightTrigger, 1.0f);
    m.w.frames(1);
    input.padAxis(PadAxis::RightTrigger, 0.0f);
    m.w.seconds(0.5f);
    // One pull from before the pad was removed and one from after it came back.
    EXPECT_EQ(m.shotsAnnounced(), 2);
}

} // namespace

namespace {

// Used both to look up the scene's file and as the index it is loaded under, so the two cannot
// drift apart.
constexpr int kStageZeroScene = 2;

// Stage 0 as shipped, with the player template and the mission screen, on a 16:9 screen. The
// stored stability is so high that the sway is nil: the rifle is still, as with the breath held.
struct ShippedPlayer {
    TestWorld w {LONGSHOT_SCENES_DIR};
    FPSInputController* input = nullptr;
    FPSController* view = nullptr;
    ViewCamera* camera = nullptr;
    Rect pad;
    glm::vec2 finger {0.0f};

    ShippedPlayer()
    {
        // Has to be stored before the scene is loaded, for the same reason as in the mission
        // fixture.
        w.store.setInt("stability", 1000000);
        std::string error;
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failed load is only
        // recorded here. The tests stop at their own check of complete().
        EXPECT_TRUE(
            w.engine->loadSceneFile(w.engine->sceneFile(kStageZeroScene), kStageZeroScene, &error))
            << error;
        w.frames(1);
        input = w.scene().findBehaviour<FPSInputController>();
        // Each link is followed only if the one before it was found. A missing part leaves the
        // later pointers null and the pad's rectangle as it was.
        view = input ? input->FPSmotor.get() : nullptr;
        camera = view ? view->FPSCamera.get() : nullptr;
        if (input && input->aimPad)
            pad = UiLayout::rectOf(*input->aimPad, w.engine->screenSize());
    }

    // To be asserted before the helpers below are called, since they use these pointers without
    // checking them.
    bool complete() const { return view && camera && input->zoomSlider && pad.width > 0; }

    void zoomTo(float sliderValue)
    {
        input->zoomSlider->setValue(sliderValue);
        // Half a second for the zoom to settle, so the field of view no longer changes while a
        // drag is measured.
        w.frames(30);
    }

    void touchPad(const glm::vec2& at)
    {
        finger = at;
        w.engine->input().fingerDown(1, finger);
        w.frames(1);
    }

    // Whole screen pixels to the right, at most `step` a frame; then the view settles.
    void dragRight(float pixels, float step)
    {
        // The last step is whatever remains: 45 pixels at 20 a frame go as 20, 20 and 5. The
        // finger's place is kept between calls, so a second drag carries on from the end of the
        // first, and touchPad has to come before either.
        for (float left = pixels; left > 0.0f; left -= step) {
            finger.x += std::min(left, step);
            w.engine->input().fingerMoved(1, finger);
            w.frames(1);
        }
        w.frames(60);
    }

    float yaw() const
    {
        // Taken from the camera's real direction and not from the controller's angles, so it
        // includes everything between them. Zero is along +z, and turning towards +x is positive.
        const glm::vec3 f = camera->object().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    // What the camera shows across, in degrees: its field of view is its height.
    float visibleWidth() const
    {
        // The aspect comes from the engine's actual screen, so the result follows the screen size
        // in use.
        const glm::ivec2 screen = w.engine->screenSize();
        const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
        return glm::degrees(
            2.0f * std::atan(std::tan(glm::radians(camera->fieldOfView) / 2.0f) * aspect));
    }
};

} // namespace

TEST(ShippedPlayer, APixelOfDragAtFullZoomMovesTheAimLessThanAHeadAt300m)
{
    ShippedPlayer p;
    ASSERT_TRUE(p.complete());
    p.zoomTo(1.0f);
    // Ten pixels inside the left edge, which leaves room on the pad for the five single-pixel
    // drags.
    p.touchPad({p.pad.x + 10, p.pad.y + p.pad.height / 2});
    // Repeated because a rounding step could swallow one pixel and pass the next; each one has to
    // turn the view.
    for (int i = 0; i < 5; ++i) {
        const float before = p.yaw();
        p.dragRight(1, 1);
        const float turned = std::abs(p.yaw() - before);
        SCOPED_TRACE(i);
        EXPECT_GT(turned, 0.0f) << "a pixel still turns the view";
        // The sideways shift in metres at 300 m. Staying under 0.1 m means a turn of less than
        // about 0.019 degrees per pixel.
        EXPECT_LT(300.0f * std::tan(glm::radians(turned)), 0.1f);
    }
}

TEST(ShippedPlayer, ADragAcrossThePadTurnsByTheVisibleFieldTimesTheRiflesMultiplier)
{
    struct Case {
        float slider;
        // The bolt rifle's MouseSensitive unzoomed, its MouseSensitiveZoom zoomed.
        float shareOfVisible;
    };
    // Zoomed in, the share stays at a quarter however far the slider goes, so a deeper zoom slows
    // the turn by narrowing the visible field.
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 0.25f}, {1.0f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        ShippedPlayer p;
        ASSERT_TRUE(p.complete());
        p.zoomTo(c.slider);
        p.touchPad({p.pad.x + 1, p.pad.y + p.pad.height / 2});
        const float before = p.yaw();
        // Starts one pixel inside the left edge and ends inside the right one: on a pad 640 wide,
        // a drag of 638 ends at 639.
        const float across = std::floor(p.pad.width) - 2;
        p.dragRight(across, 20);
        // The drag falls slightly short of the full pad, so the expected turn is reduced by the
        // same proportion.
        const float expected = p.visibleWidth() * c.shareOfVisible * across / p.pad.width;
        EXPECT_NEAR(p.yaw() - before, expected, 0.02f * expected);
    }
}
