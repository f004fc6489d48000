#include "TestWorld.h"

#include "engine/physics/BoxCollider.h"
#include "weapon/RangeReadout.h"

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

} // namespace
