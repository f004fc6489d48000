#include "app/Autoplay.h"
#include "TestWorld.h"

#include "characters/GangsterOutOfCar.h"
#include "core/GameController.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

// Where a bullet aimed at `aimPoint` from `muzzle` is after `t` seconds of flight.
glm::vec3 bulletAt(
    const glm::vec3& muzzle, const glm::vec3& aimPoint, float speed, float gravity, float t)
{
    const glm::vec3 direction = glm::normalize(aimPoint - muzzle);
    return muzzle + direction * speed * t - glm::vec3(0.0f, 0.5f * gravity * t * t, 0.0f);
}

// The lead is right when the bullet and the target are in the same place at the end of the
// flight it gives: a wrong sign of the drop, a lead left out or an iteration stopped early all
// put them apart by far more than the centimetre allowed here.
TEST(AutoplayLead, TheBulletMeetsTheTargetAtTheEndOfItsFlight)
{
    struct Case {
        const char* name;
        glm::vec3 muzzle;
        glm::vec3 target;
        glm::vec3 velocity;
        float speed;
        float gravity;
        float delay;
    };
    const Case cases[] = {
        {"standing, 100 m, level", {0, 1.6f, 0}, {0, 1.6f, 100}, {0, 0, 0}, 850, 9.81f, 0},
        {"standing, 600 m below a tower", {0, 16.6f, 0}, {-4, 1.5f, 600}, {0, 0, 0}, 850, 9.81f, 0},
        {"walking across, 300 m", {0, 19.6f, -40}, {9, 1.7f, 266}, {1.5f, 0, 0}, 850, 9.81f,
            1.0f / 60},
        {"running away, 350 m", {0, 19.6f, -40}, {9, 1.7f, 300}, {0.5f, 0, 3}, 850, 9.81f, 0.1f},
        {"running toward, slow bullet", {0, 2, 0}, {5, 1.7f, 400}, {0, 0, -6}, 400, 9.81f, 0},
        {"a car crossing, heavy drop", {0, 10, 0}, {-20, 1, 500}, {14, 0, 0}, 600, 25, 0.05f},
        {"no gravity", {0, 0, 0}, {10, 0, 200}, {2, 0, 0}, 850, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const autoplay::Lead lead
            = autoplay::leadFor(c.muzzle, c.target, c.velocity, c.speed, c.gravity, c.delay);
        const float t = lead.flightSeconds;
        ASSERT_GT(t, 0.0f);
        const glm::vec3 target = c.target + c.velocity * (c.delay + t);
        EXPECT_LT(
            glm::distance(bulletAt(c.muzzle, lead.aimPoint, c.speed, c.gravity, t), target), 0.01f);
        // Held over by the drop alone: the aim is straight above the meeting point.
        EXPECT_NEAR(glm::distance(
                        glm::vec2(lead.aimPoint.x, lead.aimPoint.z), glm::vec2(target.x, target.z)),
            0.0f, 1e-3f);
        EXPECT_NEAR(lead.aimPoint.y - target.y, 0.5f * c.gravity * t * t, 1e-3f);
    }
}

// Samples of a point at 60 frames a second, as the autoplay takes them.
struct Motion {
    const char* name;
    // Position at time t.
    glm::vec3 (*at)(double t);
    double seconds;
    glm::vec3 velocity;
    bool steady;
};

glm::vec3 standing(double)
{
    return {3, 0, 300};
}

glm::vec3 walking(double t)
{
    return glm::vec3(9, 0, 340) + static_cast<float>(t) * glm::vec3(0.2f, 0, -1.5f);
}

// Walks, then runs twice as fast from 1 s on.
glm::vec3 breakingIntoARun(double t)
{
    const float walked = static_cast<float>(std::min(t, 1.0));
    const float ran = static_cast<float>(std::max(t - 1.0, 0.0));
    return glm::vec3(0, 0, 300) + glm::vec3(0, 0, -1.5f) * walked + glm::vec3(0, 0, -3) * ran;
}

// Steps back and forth by 10 cm, as a man bumping into another does.
glm::vec3 jostled(double t)
{
    return {0.1f * static_cast<float>(static_cast<int>(t * 10) % 2), 0, 200};
}

TEST(AutoplayMotionTrack, TellsTheVelocityAndWhetherTheMotionIsSteady)
{
    const Motion motions[] = {
        {"standing", standing, 1.0, {0, 0, 0}, true},
        {"walking", walking, 1.0, {0.2f, 0, -1.5f}, true},
        {"walking, seen for less than the window", walking, 0.2, {0.2f, 0, -1.5f}, false},
        {"just broken into a run", breakingIntoARun, 1.1, {0, 0, -2}, false},
        {"running for longer than the window", breakingIntoARun, 1.5, {0, 0, -3}, true},
        {"jostled", jostled, 1.0, {0, 0, 0}, false},
    };
    for (const Motion& m : motions) {
        SCOPED_TRACE(m.name);
        autoplay::MotionTrack track;
        for (int frame = 0; frame <= static_cast<int>(m.seconds * 60.0 + 0.5); ++frame) {
            const double t = frame / 60.0;
            track.add(t, m.at(t));
        }
        EXPECT_EQ(track.steady(0.03f), m.steady);
        // Mid-change the fit lies between the two paces; elsewhere it is the pace.
        const float tolerance = m.steady ? 0.01f : 1.0f;
        EXPECT_LT(glm::distance(track.velocity(), m.velocity), tolerance);
    }
}

// A paused game keeps giving the same time: those samples replace each other, so the window
// still spans the seconds of play it saw, not the frames.
TEST(AutoplayMotionTrack, SamplesOfOneMomentCountOnce)
{
    autoplay::MotionTrack track;
    for (int frame = 0; frame < 10; ++frame)
        track.add(frame / 60.0, walking(frame / 60.0));
    for (int frame = 0; frame < 60; ++frame)
        track.add(9 / 60.0, walking(9 / 60.0));
    EXPECT_FALSE(track.steady(0.03f));
    EXPECT_LT(glm::distance(track.velocity(), glm::vec3(0.2f, 0, -1.5f)), 0.01f);
    track.clear();
    EXPECT_EQ(track.velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(track.steady(1.0f));
}

} // namespace

namespace {

constexpr int kChipStageScene = 10;

// Stage 8 with the courier walking the other way, right to left as the player sees him: the
// case in his right hand is then on his far side, behind his legs and hips for most of his
// walk. A player to win aims at the case and waits for it to show; a shot through him kills
// him by the body and fails the mission. However long the autoplay has waited, it never takes
// that shot: he gets away, or it hits the case where it shows between his legs.
TEST(AutoplayChip, NeverFiresThroughTheCarrierAtTheChip)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    std::string error;
    ASSERT_TRUE(
        w.engine->loadSceneFile(w.engine->sceneFile(kChipStageScene), kChipStageScene, &error))
        << error;
    SceneObject& courier = *w.scene().findPath("/Courier");
    courier.setRotation(glm::quat(glm::radians(glm::vec3(0, 270, 0))));
    SceneObject& away = w.scene().createObject("FarAway");
    away.setPosition({-30, 0.16f, 303});
    courier.getBehaviour<GangsterOutOfCar>()->destination = Ref<SceneObject>(&away);
    Autoplay player(Autoplay::Mode::Win);
    GameController& mission
        = *w.scene().findWithTag("GameController")->getBehaviour<GameController>();
    for (int frame = 0; frame < 90 * 60 && !mission.resultShown(); ++frame) {
        player.beforeFrame(*w.engine);
        w.frames(1);
    }
    ASSERT_TRUE(mission.resultShown());
    EXPECT_NE(mission.MissionDetailsText->text, "TARGET Missed");
}

} // namespace
