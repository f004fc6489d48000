/*
 * Checks that a Shrinking object moves along its own axes while its scale falls evenly to nothing,
 * and is then switched off, at full speed and in slow motion alike.
 */
#include "TestWorld.h"

#include "core/Shrinking.h"

#include <gtest/gtest.h>

namespace {

TEST(Shrinking, DriftsAndShrinksAwayOverItsDurationOfGameTime)
{
    constexpr float kDuration = 0.4f;
    constexpr float kScale = 0.2f;
    constexpr float kSpeed = 1.0f;
    // One frame of the 1/60 s the world runs, in game time.
    constexpr float kFrame = 1.0f / 60.0f;
    for (const float timeScale : {1.0f, 0.1f}) {
        SCOPED_TRACE(timeScale);
        TestWorld w;
        w.engine->time().setTimeScale(timeScale);
        SceneObject& drop = w.scene().createObject("Drop");
        drop.setLocalScale(glm::vec3(kScale));
        drop.setEulerAngles({0, 90, 0}); // its own forward is the world's +x
        auto& shrinking = drop.addBehaviour<Shrinking>();
        shrinking.Duration = kDuration;
        shrinking.Velocity = {0, 0, kSpeed};

        // The world is advanced in real time, so half the duration takes 0.2 s at full speed and 2
        // s at a tenth of it.
        w.seconds(kDuration / 2 / timeScale);

        const float half = kScale / 2;
        // The tolerance is one and a half frames of shrinking: 0.2 × (1/60) / 0.4 × 1.5 = 0.0125
        // at full speed.
        EXPECT_NEAR(drop.localScale().x, half, kScale * kFrame * timeScale / kDuration * 1.5f);
        EXPECT_NEAR(drop.position().x, kSpeed * kDuration / 2, kSpeed * kFrame * 1.5f);
        EXPECT_NEAR(drop.position().z, 0.0f, 1e-4f);
        EXPECT_TRUE(drop.activeSelf());

        w.seconds(kDuration / 2 / timeScale + 2 * kFrame);
        EXPECT_FALSE(drop.activeSelf()) << "gone once shrunk away";
    }
}

} // namespace
