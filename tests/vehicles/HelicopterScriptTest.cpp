/*
 * Runs a helicopter behaviour in a small scene and checks when it drops enemies, where they appear
 * and look, how fast it flies and spins its rotors, and that a zero time scale holds it all. A
 * Flight builds the scene and hands the behaviour its references; a test then sets public fields
 * before the first frame, advances the world and reads positions, rotations and tagged objects
 * back.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "vehicles/HelicopterScript.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace {

// The template carries this tag too, but sits under the template holder, and the tests count on
// the tag search leaving it out: a paused flight expects an empty result before its first drop.
constexpr const char* kDroppedTag = "dropped";

// A helicopter at the origin heading +Z, 40 m up, with its two rotor pivots (the main one turned
// so that its own z axis points up), a drop point under it, a plain enemy template and the
// player standing off to one side.
struct Flight {
    explicit Flight(bool withPlayer = true)
    {
        Scene& scene = world.scene();
        SceneObject& body = scene.createObject("Helicopter");
        body.setPosition({0, 40, 0});
        SceneObject& rotor = scene.createObject("Rotor", &body);
        rotor.setLocalEulerAngles({-90, 0, 0});
        SceneObject& tailRotor = scene.createObject("TailRotor", &body);
        tailRotor.setLocalEulerAngles({0, 90, 0});
        SceneObject& drop = scene.createObject("Door", &body);
        drop.setLocalPosition({0, -2, 0});
        SceneObject& enemy = scene.createObject("Enemy", &scene.templateHolder());
        enemy.setTag(kDroppedTag);
        if (withPlayer) {
            SceneObject& player = scene.createObject("Player");
            player.setTag(HelicopterScript::kPlayerTag);
            // The drop point is at height 38, so facing the player takes a pitch of about 10
            // degrees, 18 m down over 100 m, as well as a turn.
            player.setPosition({100, 20, 0});
        }
        helicopter = &body.addBehaviour<HelicopterScript>();
        helicopter->Fan = &rotor;
        helicopter->Fan2 = &tailRotor;
        helicopter->spawnPosition = &drop;
        helicopter->enemy = &enemy;
    }

    SceneObject& body() { return helicopter->object(); }
    std::vector<SceneObject*> dropped() { return world.scene().findAllWithTag(kDroppedTag); }
    // Seconds of play at each drop, for `limit` seconds.
    std::vector<double> dropTimes(float limit)
    {
        std::vector<double> times;
        // Drops are noticed by the count growing, so dropped enemies have to stay in the scene.
        // Two in one frame would give a single time, and the caller's size check would fail.
        size_t seen = 0;
        while (world.engine->time().time() < limit) {
            world.frames(1);
            if (dropped().size() > seen) {
                seen = dropped().size();
                times.push_back(world.engine->time().time());
            }
        }
        return times;
    }

    TestWorld world;
    HelicopterScript* helicopter = nullptr;
};

TEST(HelicopterScript, DropsItsEnemiesAfterTheDelayThenOneEveryTimeToSpawn)
{
    struct Case {
        const char* what;
        int enemies;
        float delay;
        float every;
        size_t drops;
    };
    const Case cases[] = {
        {"the defaults", 2, 10.0f, 5.0f, 2},
        {"three, soon after the start", 3, 1.0f, 2.0f, 3},
        {"none", 0, 1.0f, 2.0f, 0},
    };
    for (const Case& c : cases) {
        Flight flight;
        flight.helicopter->numberOfEnemiesToDrop = c.enemies;
        flight.helicopter->startAfterdelay = c.delay;
        flight.helicopter->timeToSpawn = c.every;
        const std::vector<double> times = flight.dropTimes(20.0f);
        // The first drop comes on the first frame after the delay, each other one on the first
        // frame after timeToSpawn more.
        ASSERT_EQ(times.size(), c.drops) << c.what;
        for (size_t i = 0; i < times.size(); ++i) {
            // Counted from the drop actually seen before, so a frame's lateness does not build up:
            // with 2 s between drops, one seen at 1.02 makes the next due at 3.02.
            const double due = i == 0 ? c.delay : times[i - 1] + c.every;
            EXPECT_GE(times[i], due) << c.what << ", drop " << i;
            EXPECT_LT(times[i], due + 2.5 / 60.0) << c.what << ", drop " << i;
        }
        EXPECT_EQ(flight.helicopter->spawned, c.enemies) << c.what;
    }
}

TEST(HelicopterScript, ADroppedEnemyAppearsAtTheDropPointFacingThePlayer)
{
    for (bool withPlayer : {true, false}) {
        Flight flight(withPlayer);
        flight.helicopter->startAfterdelay = 1.0f;
        // A tenth of a second past the delay is enough for one drop, and at 6 units a second the
        // helicopter is then about 0.6 further on, within the distance of 1 allowed below.
        flight.world.seconds(1.1f);
        ASSERT_EQ(flight.dropped().size(), 1u) << "with player " << withPlayer;
        const SceneObject& enemy = *flight.dropped().front();
        const glm::vec3 door = flight.helicopter->spawnPosition->position();
        // The helicopter has flown on a few frames since.
        EXPECT_NEAR(glm::distance(enemy.position(), door), 0.0f, 1.0f);
        const glm::vec3 facing = withPlayer
            ? glm::normalize(glm::vec3(100, 20, 0) - enemy.position())
            : glm::vec3(0, 0, 1);
        EXPECT_GT(glm::dot(enemy.forward(), facing), 0.999f) << "with player " << withPlayer;
    }
}

// Speeds and rotor turns are per frame at 60 frames a second: the same per second at any rate.
TEST(HelicopterScript, FliesAndSpinsItsRotorsByGameTime)
{
    struct Case {
        const char* what;
        int enemies;
        float frameTime;
        float seconds;
        float along;
        float rotorTurn;
    };
    // Distances are speed times 5 s. A rotor turn of 30 degrees at 60 frames a second is 1800
    // degrees a second, so a frame of 1/40 s turns it 45.
    const Case cases[] = {
        {"6 units a second while it has enemies to drop", 2, 1.0f / 60.0f, 5.0f, 30.0f, 30.0f},
        {"the same at 30 frames a second", 2, 1.0f / 30.0f, 5.0f, 30.0f, 60.0f},
        {"12 units a second with nothing to drop", 0, 1.0f / 60.0f, 5.0f, 60.0f, 30.0f},
        {"the same at 40 frames a second", 0, 1.0f / 40.0f, 5.0f, 60.0f, 45.0f},
    };
    for (const Case& c : cases) {
        Flight flight;
        flight.helicopter->numberOfEnemiesToDrop = c.enemies;
        SceneObject& rotor = *flight.helicopter->Fan;
        SceneObject& tailRotor = *flight.helicopter->Fan2;
        flight.world.engine->runFrame(c.frameTime);
        // One frame: each rotor turns about its own z axis, which stays where it was.
        EXPECT_NEAR(glm::dot(rotor.forward(), glm::vec3(0, 1, 0)), 1.0f, 1e-5f) << c.what;
        // The pivot was tilted about x only, so its right axis started on +X and the angle from
        // there is the turn. acos gives 0 to 180 degrees without a sign, hence the reading after a
        // single frame.
        EXPECT_NEAR(glm::degrees(std::acos(glm::dot(rotor.right(), glm::vec3(1, 0, 0)))),
            c.rotorTurn, 0.01f)
            << c.what;
        EXPECT_NEAR(glm::dot(tailRotor.forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(glm::degrees(std::acos(glm::dot(tailRotor.up(), glm::vec3(0, 1, 0)))),
            c.rotorTurn * HelicopterScript::kFan2Turn / HelicopterScript::kFanTurn, 0.01f)
            << c.what;
        // Rounded, because the division may land just under a whole number and a plain cast would
        // lose a frame. The loop starts at 1 for the frame already run.
        const int frames = static_cast<int>(c.seconds / c.frameTime + 0.5f);
        for (int i = 1; i < frames; ++i)
            flight.world.engine->runFrame(c.frameTime);
        EXPECT_NEAR(flight.body().position().z, c.along, 1e-3f) << c.what;
        EXPECT_EQ(flight.body().position().y, 40.0f) << c.what;
    }
}

TEST(HelicopterScript, DoublesItsSpeedOnceItHasDroppedThemAll)
{
    Flight flight;
    flight.helicopter->numberOfEnemiesToDrop = 1;
    flight.helicopter->startAfterdelay = 1.0f;
    flight.world.seconds(2.0f);
    ASSERT_EQ(flight.dropped().size(), 1u);
    const float from = flight.body().position().z;
    flight.world.seconds(1.0f);
    EXPECT_NEAR(flight.body().position().z - from, 12.0f, 1e-3f);
}

TEST(HelicopterScript, AWaitingHelicopterStaysOnItsPadWithItsRotorsTurning)
{
    Flight flight;
    flight.helicopter->numberOfEnemiesToDrop = 0;
    flight.helicopter->speed = 0.0f;
    flight.world.frames(1);
    // Read after one frame, when a turn of 30 degrees gives a dot of about 0.87. After 180 frames
    // the rotor would have made 15 whole turns and seem not to have moved.
    EXPECT_LT(glm::dot(flight.helicopter->Fan->right(), glm::vec3(1, 0, 0)), 0.999f);
    flight.world.seconds(3.0f);
    EXPECT_EQ(flight.body().position(), glm::vec3(0, 40, 0));
}

TEST(HelicopterScript, HoldsEverythingWhileTheGameIsPaused)
{
    Flight flight;
    flight.helicopter->startAfterdelay = 1.0f;
    flight.world.seconds(0.5f);
    const glm::vec3 position = flight.body().position();
    const glm::quat rotor = flight.helicopter->Fan->rotation();
    flight.world.engine->time().setTimeScale(0.0f);
    flight.world.seconds(10.0f);
    EXPECT_EQ(flight.body().position(), position);
    EXPECT_EQ(flight.helicopter->Fan->rotation(), rotor);
    EXPECT_TRUE(flight.dropped().empty());
    // The behaviour counts this field itself down, so half a second of play leaves 0.5 of the 1.0
    // set, and the pause takes nothing more.
    EXPECT_NEAR(flight.helicopter->startAfterdelay, 0.5f, 1e-3f);
}

} // namespace
