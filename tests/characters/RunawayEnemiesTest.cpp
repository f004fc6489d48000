/*
 * Puts a runaway on flat ground, with or without a wall ahead, lets the world run and checks how
 * far he got, which way he faces and what animation he asked for. One struct builds the scene from
 * a choice of script and of animation component, so a single loop can hold both scripts to the
 * same measurements. The last test works from scene text instead and expects a refusal that names
 * the missing component.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/EnemyRunAway1.h"
#include "characters/EnemyRunningAway.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"

#include <glm/geometric.hpp>
#include <string>

namespace {

enum class Runner { RunAway1, RunningAway };
// EnemyRunningAway is paired only with Clips, since a scene without a ClipPlayer is refused for
// it; EnemyRunAway1 runs with any of the three.
enum class Driver { None, Clips, Animator };

// A runaway at the origin on open ground, facing 90 degrees (+x), with a wall across his way
// when asked for.
struct Runaway {
    Runaway(Runner kind, Driver driver, float speed, bool wall = false)
    {
        Scene& scene = world.scene();
        SceneObject& ground = scene.createObject("Ground");
        // The box is 1 m thick and centred at -0.5, which puts its top at y 0, where the man
        // stands.
        ground.setPosition({0, -0.5f, 0});
        ground.addBehaviour<BoxCollider>().size = {600, 1, 600};
        if (wall) {
            SceneObject& w = scene.createObject("Wall");
            // 1 m thick and centred at x 5, so its near face is at x 4.5; 40 m across his path
            // leaves no way round within the test.
            w.setPosition({5, 1.5f, 0});
            w.addBehaviour<BoxCollider>().size = {1, 3, 40};
        }
        SceneObject& man = scene.createObject("Runaway");
        man.setEulerAngles({0, 90, 0});
        man.addBehaviour<CharacterMover>();
        if (driver == Driver::Clips)
            clips = &man.addBehaviour<ClipPlayer>();
        if (driver == Driver::Animator)
            animator = &man.addBehaviour<StateAnimator>();
        if (kind == Runner::RunAway1) {
            EnemyRunAway1& r = man.addBehaviour<EnemyRunAway1>();
            r.speed = speed;
            // This script is told its clip by name. The other is given none and is expected to
            // play "Drifter_Run".
            r.animationName = "Run";
        } else {
            man.addBehaviour<EnemyRunningAway>().speed = speed;
        }
    }

    SceneObject& man() { return *world.scene().findByName("Runaway"); }

    TestWorld world;
    // Set only when the matching driver is chosen, and null otherwise.
    ClipPlayer* clips = nullptr;
    StateAnimator* animator = nullptr;
};

struct RunCase {
    const char* what;
    Runner kind;
    Driver driver;
    float speed;
    // The clip he must be playing, or null.
    const char* clip;
};

// Straight on at his speed the way he faces, whatever animates him; at speed 0 he stands and
// still asks for his run.
TEST(RunawayEnemies, TheyRunStraightOnTheWayTheyFace)
{
    const RunCase cases[] = {
        {"EnemyRunAway1 with clips", Runner::RunAway1, Driver::Clips, 4, "Run"},
        {"EnemyRunAway1 with an animator", Runner::RunAway1, Driver::Animator, 4, nullptr},
        {"EnemyRunAway1 unanimated", Runner::RunAway1, Driver::None, 4, nullptr},
        {"EnemyRunningAway", Runner::RunningAway, Driver::Clips, 4, "Drifter_Run"},
        {"EnemyRunAway1 at speed 0", Runner::RunAway1, Driver::Clips, 0, "Run"},
        {"EnemyRunningAway at speed 0", Runner::RunningAway, Driver::Clips, 0, "Drifter_Run"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        Runaway r(c.kind, c.driver, c.speed);
        // One frame runs before the start is measured, so that whatever happens in the first frame
        // does not count as distance.
        r.world.frames(1);
        const glm::vec3 from = r.man().position();
        r.world.seconds(2);
        const glm::vec3 travelled = r.man().position() - from;
        // Two seconds at speed 4 make 8 m along x; at speed 0 the same formula demands that he
        // stays put.
        EXPECT_NEAR(travelled.x, 2.0f * c.speed, 0.1f);
        EXPECT_NEAR(travelled.z, 0.0f, 1e-3f);
        EXPECT_NEAR(r.man().position().y, 0.0f, 0.05f);
        if (c.clip) {
            EXPECT_TRUE(r.clips->isPlaying(c.clip));
        }
        if (r.animator) {
            // The parameter name has to be spelled exactly as the script sets it.
            EXPECT_TRUE(r.animator->getBool("isRuning"));
        }
    }
}

TEST(RunawayEnemies, AWallAheadStopsThemButNeverTurnsThem)
{
    for (const Runner kind : {Runner::RunAway1, Runner::RunningAway}) {
        Runaway r(kind, Driver::Clips, 5, true);
        // Unhindered he would cover 4 x 5 = 20 m, far more than the 4.1 m to where the wall stops
        // him.
        r.world.seconds(4);
        // The wall's near face at 4.5 less 0.4 for his capsule: his centre comes to rest at x 4.1.
        EXPECT_NEAR(r.man().position().x, 4.5f - 0.4f, 0.05f) << "his capsule against the wall";
        // Allows less than one degree of turn away from +x.
        EXPECT_GT(r.man().forward().x, 0.9999f);
    }
}

struct BadRunaway {
    const char* what;
    // The inside of the component array, without its brackets, which are added when the scene text
    // is put together.
    const char* components;
    const char* message;
};

TEST(RunawayEnemies, TheGameRefusesARunawayThatCannotRunOrPlayHisRun)
{
    // EnemyRunAway1 has no case for missing clips, because it may run unanimated.
    const BadRunaway cases[] = {
        {"EnemyRunAway1 without a mover", R"({"type": "EnemyRunAway1", "speed": 3})",
            "/R [EnemyRunAway1]: CharacterMover: needs a CharacterMover on its object"},
        {"EnemyRunningAway without a mover",
            R"({"type": "ClipPlayer"}, {"type": "EnemyRunningAway", "speed": 3})",
            "/R [EnemyRunningAway]: CharacterMover: needs a CharacterMover on its object"},
        {"EnemyRunningAway without clips",
            R"({"type": "CharacterMover"}, {"type": "EnemyRunningAway", "speed": 3})",
            "/R [EnemyRunningAway]: ClipPlayer: needs a ClipPlayer on its object"},
    };
    for (const BadRunaway& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        const std::string text
            = std::string(R"({"objects": [{"name": "R", "components": [)") + c.components + "]}]}";
        const std::string refusal = world.refusal(text);
        EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
    }
}

} // namespace
