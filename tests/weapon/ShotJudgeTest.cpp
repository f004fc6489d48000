#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/GameController.h"
#include "core/ShotLog.h"
#include "core/ShotWords.h"
#include "weapon/Bullet.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace {

constexpr float kSpeed = 850.0f;
constexpr float kGravity = 9.81f;

// A range with one target 380 m down +Z: a board the size of a man's torso, its lower edge
// 0.95 m above the ground, a character of its own. With a shipped bystander when asked, 120 m
// out in the same line.
struct Debrief {
    explicit Debrief(bool withBystander = false)
    {
        std::string objects = R"(
          {"name": "Ground", "scale": [400, 1, 2000], "position": [0, 0, 300],
           "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
          {"name": "GameController", "tag": "GameController",
           "components": [{"type": "GameController", "criminalsToKill": 5}]},
          {"name": "Board", "position": [0, 0, 380], "components": [{"type": "DamageManager"}],
           "children": [{"name": "Torso", "position": [0, 1.2, 0], "components": [
             {"type": "BoxCollider", "size": [0.4, 0.5, 0.22]}, {"type": "Hit_Body"}]}]})";
        if (withBystander)
            objects += R"(,
          {"template": "bystander_man", "name": "Passer", "position": [0, 0, 120],
           "rotation": [0, 180, 0]})";
        w.loadText(R"({"objects": [)" + objects + "]}");
        w.frames(2); // colliders take their poses at the first physics step
    }

    // A bullet from `from` along `aim`, with the aim's sway and breath at the pull, flown out.
    Shot fire(const glm::vec3& from, const glm::vec3& aim = {0.0f, 0.0f, 1.0f}, float sway = 0.0f,
        bool held = false, float gravity = kGravity)
    {
        SceneObject& shot = w.scene().createObject("Bullet");
        shot.setPosition(from);
        shot.lookAt(from + aim);
        Bullet& bullet = shot.addBehaviour<Bullet>();
        bullet.Speed = kSpeed;
        bullet.Gravity = gravity;
        bullet.LifeTime = 1.0f;
        bullet.swayAtPull = sway;
        bullet.breathHeldAtPull = held;
        w.seconds(1.2f);
        const std::vector<Shot>& shots = ShotLog::of(w.scene()).shots;
        EXPECT_EQ(shots.size(), 1u) << "one record a flight";
        return shots.empty() ? Shot {} : shots.back();
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST(ShotJudge, AShot40cmLowAt380mIsToldByTheDropThatTookIt)
{
    Debrief range;
    // Level, from the height at which the drop over 380 m leaves the bullet 40 cm under the
    // board's lower edge.
    const float seconds = 380.0f / kSpeed;
    const float drop = 0.5f * kGravity * seconds * seconds;
    const Shot shot = range.fire({0.0f, 0.95f - 0.40f + drop, 0.0f}, {0, 0, 1}, 0.004f, true);

    EXPECT_EQ(shot.struck, Shot::Struck::Miss);
    ASSERT_TRUE(shot.aimed) << "the board was under the crosshair";
    EXPECT_NEAR(shot.missUp, -0.40f, 0.002f);
    EXPECT_NEAR(shot.missRight, 0.0f, 0.002f);
    EXPECT_NEAR(shot.range, 380.0f, 0.01f);
    EXPECT_NEAR(shot.flightTime, seconds, 1e-4f);
    EXPECT_NEAR(shot.drop, drop, 0.002f);
    EXPECT_NEAR(drop, 0.98f, 0.005f);
    EXPECT_FLOAT_EQ(shot.sway, 0.004f);
    EXPECT_TRUE(shot.breathHeld);
    EXPECT_EQ(ShotWords::where(shot), "40 cm low");
    EXPECT_EQ(ShotWords::whyFailed({shot}),
        "Missed by 40 cm low: the bullet dropped 98 cm over 380 m. Aim a little higher.");
}

TEST(ShotJudge, ABystanderInTheLineOfFireIsTheShotsStory)
{
    Debrief range(true);
    const Shot shot = range.fire({0.0f, 1.72f, 0.0f}, {0, 0, 1}, 0.0f, false, 0.0f);

    EXPECT_EQ(shot.struck, Shot::Struck::Bystander);
    EXPECT_EQ(shot.zone, "head");
    EXPECT_TRUE(shot.killed);
    EXPECT_NEAR(shot.range, 120.0f, 0.5f);
    EXPECT_EQ(ShotWords::where(shot), "bystander");
    EXPECT_EQ(ShotWords::whyFailed({shot}),
        "You hit a bystander in the head at 120 m. Wait until nobody is near your line of fire.");
    range.w.seconds(2.5f);
    const auto* mission
        = range.w.scene().findPath("/GameController")->getBehaviour<GameController>();
    EXPECT_TRUE(mission->failureShown()) << "his death failed the mission";
}

struct FlightCase {
    const char* what;
    glm::vec3 from;
    // Degrees of pitch up from level.
    float pitch;
    Shot::Struck struck;
    const char* where;
    float range;
};

TEST(ShotJudge, EachFlightEndsInOneRecordOfWhatItStruck)
{
    const FlightCase cases[] = {
        {"into the board", {0.0f, 1.2f, 0.0f}, 0.0f, Shot::Struck::Target, "body", 379.89f},
        {"past its right edge", {0.5f, 1.2f, 0.0f}, 0.0f, Shot::Struck::Miss, "30 cm right",
            380.0f},
        {"past its left edge", {-0.5f, 1.2f, 0.0f}, 0.0f, Shot::Struck::Miss, "30 cm left", 380.0f},
        {"over it", {0.0f, 1.75f, 0.0f}, 0.0f, Shot::Struck::Miss, "30 cm high", 380.0f},
        {"into the sky", {0.0f, 1.2f, 0.0f}, 30.0f, Shot::Struck::Miss, "missed", 0.0f},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.what);
        Debrief range;
        const glm::vec3 aim(0.0f, std::sin(glm::radians(c.pitch)), std::cos(glm::radians(c.pitch)));
        // Without gravity, so that the bullet keeps to the line it was aimed along.
        const Shot shot = range.fire(c.from, aim, 0.0f, false, 0.0f);
        EXPECT_EQ(shot.struck, c.struck);
        EXPECT_EQ(ShotWords::where(shot), c.where);
        EXPECT_NEAR(shot.range, c.range, 0.02f);
        EXPECT_NEAR(shot.flightTime, c.range / kSpeed, 1e-4f);
        EXPECT_EQ(shot.killed, false) << "a bullet's 60 leaves the board's 100 standing";
    }
}

} // namespace
