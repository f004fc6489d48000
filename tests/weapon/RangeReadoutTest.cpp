/*
 * Puts a camera with a readout in front of a wall and reads back the labels that land on the
 * overlay. The tests cover the text for a given zoom and heading, the size and place of the label
 * on several screens, and the states of a mission that take it away. State is changed between
 * frames, and the overlay is looked at after at least one more frame, since the labels show what
 * the last frame drew.
 */
#include "TestWorld.h"

#include "core/GameController.h"
#include "engine/physics/BoxCollider.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"
#include "weapon/RangeReadout.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(RangeReadout, ShowsTheRangeUnderTheCrosshairOnlyWhileZoomed)
{
    TestWorld w;
    SceneObject& wall = w.scene().createObject("Wall");
    // The wall is 1 m thick, so its near face is at 312.5 - 0.5 = 312 m, which is the number the
    // label shows.
    wall.setPosition({0, 0, 312.5f});
    wall.addBehaviour<BoxCollider>().size = {10, 10, 1};
    SceneObject& eye = w.scene().createObject("Eye");
    auto& camera = eye.addBehaviour<ViewCamera>();
    auto& readout = eye.addBehaviour<RangeReadout>();
    readout.FPSCamera = Ref<ViewCamera>(&camera);

    // Gives the first label's text, or the word nothing when no label was drawn, so that one
    // comparison covers both outcomes.
    auto shown = [&] {
        for (const Overlay::Label& l : w.engine->overlay().labels())
            return l.text;
        return std::string("nothing");
    };
    struct Case {
        float fov;
        float yaw;
        const char* text;
    };
    // A field of view of 45 already counts as zoomed while 60 does not. Turned by 90 degrees the
    // eye looks past the wall, and the label stays up with dashes in place of a range.
    for (const Case c : {Case {60, 0, "nothing"}, Case {4, 0, "312 M"}, Case {45, 0, "312 M"},
             Case {4, 90, "---"}}) {
        camera.fieldOfView = c.fov;
        eye.setEulerAngles({0, c.yaw, 0});
        w.frames(2);
        EXPECT_EQ(shown(), c.text) << "fov " << c.fov << " yaw " << c.yaw;
    }
}

// The readout is part of the HUD: on a tall phone screen it is as large beside the crosshair as
// on a small window, in proportion to the screen, and never drawn over the crosshair itself.
TEST(RangeReadout, ScalesWithTheScreenLikeTheHud)
{
    TestWorld w;
    SceneObject& wall = w.scene().createObject("Wall");
    wall.setPosition({0, 0, 100});
    wall.addBehaviour<BoxCollider>().size = {10, 10, 1};
    SceneObject& eye = w.scene().createObject("Eye");
    auto& camera = eye.addBehaviour<ViewCamera>();
    camera.fieldOfView = 4;
    eye.addBehaviour<RangeReadout>().FPSCamera = Ref<ViewCamera>(&camera);

    for (const glm::ivec2 size :
        {glm::ivec2 {800, 480}, glm::ivec2 {1280, 720}, glm::ivec2 {2340, 1080}}) {
        w.engine->setScreenSize(size);
        w.frames(2);
        // An assertion that ends the test, because front() on an empty list is undefined.
        ASSERT_EQ(w.engine->overlay().labels().size(), 1u) << size.x << "x" << size.y;
        const Overlay::Label& label = w.engine->overlay().labels().front();
        const float height = static_cast<float>(size.y);
        // The share is 22 / 720, about 0.031: 22 on a height of 720 and 33 on 1080. On 480 it
        // comes to 14.67, and the tolerance of 0.002, just under one unit there, leaves room for a
        // whole-number font size.
        EXPECT_NEAR(static_cast<float>(label.style.fontSize) / height, 22.0f / 720.0f, 0.002f)
            << size.x << "x" << size.y;
        EXPECT_GT(label.rect.x, static_cast<float>(size.x) * 0.5f) << "right of the crosshair";
        EXPECT_GT(label.rect.y, height * 0.5f) << "below the crosshair";
        EXPECT_LT(label.rect.y + label.rect.height, height * 0.6f) << "close to the crosshair";
    }
}

// Zoomed in on a wall in a mission: what takes the readout off the screen, and what brings it
// back.
TEST(RangeReadout, IsNotShownUnderAPanelOrInBulletTime)
{
    struct Case {
        const char* what;
        std::function<void(TestWorld&, ActionCamera&)> act;
        bool shown;
    };
    const Case cases[] = {
        {"in play", [](TestWorld&, ActionCamera&) {}, true},
        {"paused", [](TestWorld& w, ActionCamera&) { w.engine->time().setPaused(true); }, false},
        {"resumed",
            [](TestWorld& w, ActionCamera&) {
                // The frame in between lets the readout go through the paused state before the
                // clock runs again.
                w.engine->time().setPaused(true);
                w.frames(1);
                w.engine->time().setPaused(false);
            },
            true},
        {"the result screen up",
            [](TestWorld& w, ActionCamera&) {
                w.center().PostNotification(nullptr, "heartMissed");
            },
            false},
        {"following a shot",
            [](TestWorld& w, ActionCamera& camera) {
                SceneObject& bullet = w.scene().createObject("Bullet");
                // Well above the straight line from the eye to the wall, so that the bullet is not
                // what the readout measures.
                bullet.setPosition({0, 100, 0});
                Bullet& flying = bullet.addBehaviour<Bullet>();
                w.frames(1);
                camera.follow(flying);
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        SceneObject& mission = w.scene().createObject("GameController");
        mission.setTag("GameController");
        mission.addBehaviour<GameController>();
        SceneObject& wall = w.scene().createObject("Wall");
        wall.setPosition({0, 0, 50});
        wall.addBehaviour<BoxCollider>().size = {10, 10, 1};
        SceneObject& eye = w.scene().createObject("Eye");
        auto& camera = eye.addBehaviour<ViewCamera>();
        camera.fieldOfView = 4;
        eye.addBehaviour<RangeReadout>().FPSCamera = Ref<ViewCamera>(&camera);
        SceneObject& action = w.scene().createObject("ActionCamera");
        action.addBehaviour<ViewCamera>();
        auto& bulletTime = action.addBehaviour<ActionCamera>();
        w.frames(1);
        // The readout has to be up before the act; otherwise the cases that expect no label would
        // pass without testing anything.
        ASSERT_EQ(w.engine->overlay().labels().size(), 1u) << "zoomed in on the wall";

        c.act(w, bulletTime);
        w.frames(1);
        EXPECT_EQ(w.engine->overlay().labels().size(), c.shown ? 1u : 0u);
    }
}

} // namespace
