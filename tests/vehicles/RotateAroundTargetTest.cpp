/*
 * Checks a behaviour that carries a prop around a target while keeping it facing that target. An
 * Orbit places both and gives the behaviour its target and speed; the tests then let game time
 * pass and compare the prop's position, range and heading with the geometry of a circle of 100 m.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "vehicles/RotateAroundTarget.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace {

// A prop 100 m behind a target at the origin and `height` above it, facing along +X, not at it.
struct Orbit {
    explicit Orbit(float speed, float height = 0.0f)
    {
        Scene& scene = world.scene();
        SceneObject& centre = scene.createObject("Target");
        SceneObject& prop = scene.createObject("Prop");
        prop.setPosition({0, height, -100});
        prop.setEulerAngles({0, 90, 0});
        orbit = &prop.addBehaviour<RotateAroundTarget>();
        orbit->target = &centre;
        orbit->speed = speed;
    }

    SceneObject& prop() { return orbit->object(); }
    float range() { return glm::length(prop().position()); }
    bool facesTarget()
    {
        return glm::dot(prop().forward(), glm::normalize(-prop().position())) > 0.9999f;
    }

    TestWorld world;
    RotateAroundTarget* orbit = nullptr;
};

TEST(RotateAroundTarget, WithNoSpeedItOnlyFacesItsTarget)
{
    Orbit orbit(0.0f, 30.0f);
    orbit.world.seconds(1.0f);
    EXPECT_EQ(orbit.prop().position(), glm::vec3(0, 30, -100));
    EXPECT_TRUE(orbit.facesTarget());
}

TEST(RotateAroundTarget, CirclesTowardsItsLeftKeepingItsRange)
{
    for (float height : {0.0f, 30.0f}) {
        Orbit orbit(10.0f, height);
        // At height 30 the straight range is about 104.4 m, but the circle flown still has a
        // radius of 100 m, so both heights expect the same angle below.
        const float range = orbit.range();
        orbit.world.seconds(1.0f);
        // 10 m of arc is 0.1 radians, which puts x near -9.98.
        EXPECT_LT(orbit.prop().position().x, -9.0f) << "to its left, at height " << height;
        float farthest = 0.0f;
        for (int second = 0; second < 60; ++second) {
            orbit.world.seconds(1.0f);
            farthest = std::max(farthest, std::abs(orbit.range() - range));
            EXPECT_TRUE(orbit.facesTarget()) << "at height " << height;
        }
        EXPECT_LT(farthest, 0.01f) << "at height " << height;
        EXPECT_EQ(orbit.prop().position().y, height);
        // 610 m along a circle of 100 m: 6.1 radians round.
        const float angle = std::atan2(-orbit.prop().position().x, -orbit.prop().position().z);
        // atan2 answers between minus pi and pi, so 6.1 radians comes back as about -0.18. The
        // negated arguments put zero at the starting point and let the angle grow towards -X.
        EXPECT_NEAR(angle, 6.1f - 2.0f * glm::pi<float>(), 0.01f) << "at height " << height;
    }
}

TEST(RotateAroundTarget, StandsStillWhileTheGameIsPaused)
{
    Orbit orbit(10.0f);
    orbit.world.seconds(1.0f);
    const glm::vec3 at = orbit.prop().position();
    orbit.world.engine->time().setTimeScale(0.0f);
    orbit.world.seconds(5.0f);
    EXPECT_EQ(orbit.prop().position(), at);
}

} // namespace
