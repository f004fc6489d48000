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
    wall.setPosition({0, 0, 312.5f});
    wall.addBehaviour<BoxCollider>().size = {10, 10, 1};
    SceneObject& eye = w.scene().createObject("Eye");
    auto& camera = eye.addBehaviour<ViewCamera>();
    auto& readout = eye.addBehaviour<RangeReadout>();
    readout.FPSCamera = Ref<ViewCamera>(&camera);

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
    for (const Case c : {Case {60, 0, "nothing"}, Case {4, 0, "312 M"}, Case {45, 0, "312 M"},
             Case {4, 90, "---"}}) {
        camera.fieldOfView = c.fov;
        eye.setEulerAngles({0, c.yaw, 0});
        w.frames(2);
        EXPECT_EQ(shown(), c.text) << "fov " << c.fov << " yaw " << c.yaw;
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
        ASSERT_EQ(w.engine->overlay().labels().size(), 1u) << "zoomed in on the wall";

        c.act(w, bulletTime);
        w.frames(1);
        EXPECT_EQ(w.engine->overlay().labels().size(), c.shown ? 1u : 0u);
    }
}

} // namespace
