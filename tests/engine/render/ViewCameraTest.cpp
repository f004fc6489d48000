/*
 * Checks that the camera's conversions between screen, world and clip space agree with the pose of
 * the object that carries it. One test sends points from screen to world and back and compares
 * directions; the other multiplies the view and projection matrices by hand. Screen points hold
 * pixels in x and y and the depth in metres in z.
 */
#include "TestWorld.h"

#include "engine/render/ViewCamera.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace {

TEST(ViewCamera, ScreenPointsAndWorldPointsRoundTrip)
{
    TestWorld w;
    SceneObject& eye = w.scene().createObject("eye");
    eye.setPosition({3, 20, -5});
    // Pitch and yaw are both set, so that a mix-up of axes cannot cancel out.
    eye.setEulerAngles({10, 35, 0});
    auto& cam = eye.addBehaviour<ViewCamera>();
    cam.fieldOfView = 40;
    const glm::ivec2 screen {1280, 720};

    // The centre of the screen at depth d is d metres straight ahead.
    const glm::vec3 ahead = cam.screenToWorld({640, 360, 300}, screen);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(ahead, eye.position() + eye.forward() * 300.0f, 1e-2f)));

    for (const glm::vec3 p :
        {glm::vec3(0, 0, 10), glm::vec3(100, 50, 700), glm::vec3(1279, 719, 2)}) {
        const glm::vec3 back = cam.worldToScreen(cam.screenToWorld(p, screen), screen);
        // The tolerance grows with depth: 0.01 up to 100 m, and 0.07 for the point at 700 m.
        EXPECT_TRUE(glm::all(glm::epsilonEqual(back, p, 1e-2f * std::max(1.0f, p.z / 100))))
            << p.x << "," << p.y << "," << p.z << " -> " << back.x << "," << back.y << ","
            << back.z;
    }
    // Up on screen is up in the world, right is right.
    EXPECT_GT(
        cam.screenToWorld({640, 0, 10}, screen).y, cam.screenToWorld({640, 720, 10}, screen).y);
    const glm::vec3 rightward
        = cam.screenToWorld({1280, 360, 10}, screen) - cam.screenToWorld({0, 360, 10}, screen);
    EXPECT_GT(glm::dot(rightward, eye.right()), 0);
    EXPECT_LT(cam.worldToScreen(eye.position() - eye.forward() * 5.0f, screen).z, 0); // behind
}

TEST(ViewCamera, ViewAndProjectionPutAPointAheadInTheMiddleOfClipSpace)
{
    TestWorld w;
    SceneObject& eye = w.scene().createObject("eye");
    // A yaw of 90 degrees turns the camera toward +X, so (50, 0, 0) lies straight ahead and its
    // right is -Z.
    eye.setEulerAngles({0, 90, 0});
    auto& cam = eye.addBehaviour<ViewCamera>();
    const glm::vec4 clip = cam.projection(16.0f / 9.0f) * cam.view() * glm::vec4(50, 0, 0, 1);
    EXPECT_NEAR(clip.x / clip.w, 0, 1e-4);
    EXPECT_NEAR(clip.y / clip.w, 0, 1e-4);
    // A point straight behind would also divide to the centre; only the sign of w tells the two
    // apart.
    EXPECT_GT(clip.w, 0);
    // A point to the camera's right lands right of centre.
    const glm::vec4 right = cam.projection(16.0f / 9.0f) * cam.view() * glm::vec4(50, 0, -10, 1);
    EXPECT_GT(right.x / right.w, 0);
}

} // namespace
