/*
 * Checks a wandering enemy: how long he keeps a decision, how he turns, runs and falls, and which
 * scenes are refused for lacking what he needs. The Wanderer fixture puts mover, clip player and
 * enemy on one object. Tests of deciding let his first frame choose a state and a target; tests of
 * movement call holdDecision() before any frame, so that the state and target they set stay in
 * force. `timethink`, the frames left until he decides again, ties the two kinds together.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/Enemy.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace {

// The fall test's sums take this as the length of a frame of world.frames(), so the two must
// agree.
constexpr float kFrame = 1.0f / 60.0f;

// A wanderer standing at the origin facing +z, on open ground unless the test leaves it out.
struct Wanderer {
    explicit Wanderer(bool withGround = true)
    {
        Scene& scene = world.scene();
        if (withGround) {
            SceneObject& ground = scene.createObject("Ground");
            ground.setPosition({0, -0.5f, 0});
            ground.addBehaviour<BoxCollider>().size = {600, 1, 600};
        }
        SceneObject& man = scene.createObject("Wanderer");
        // The mover and the clip player must be on the object for the enemy to be accepted; the
        // last test shows a scene refused without either.
        mover = &man.addBehaviour<CharacterMover>();
        clips = &man.addBehaviour<ClipPlayer>();
        enemy = &man.addBehaviour<Enemy>();
    }

    SceneObject& man() { return enemy->object(); }
    // Keeps the test's own target and state: the next decision is far off.
    void holdDecision(int state, const glm::vec3& target)
    {
        // At 60 frames a second this lasts almost 28 minutes, while the tests using it run for two
        // seconds at most. Set before the first frame, it also keeps out the decision which that
        // frame would otherwise make.
        enemy->timethink = 100000;
        enemy->state = state;
        enemy->targetPosition = target;
    }

    TestWorld world;
    CharacterMover* mover = nullptr;
    ClipPlayer* clips = nullptr;
    Enemy* enemy = nullptr;
};

// NaN fails this, as it never equals itself, but an infinity passes, so the range checks are
// needed beside it.
bool isWhole(float v)
{
    return v == std::floor(v);
}

TEST(Enemy, HisFirstFrameDecidesAndEachDecisionLastsItsFramesWhateverTheirLength)
{
    Wanderer w;
    w.world.frames(1);
    const int think = w.enemy->timethink;
    const glm::vec3 target = w.enemy->targetPosition;
    // The draw differs from run to run, so the test checks its limits: the lower one is included,
    // the upper one is not.
    EXPECT_GE(think, Enemy::kThinkMin);
    EXPECT_LT(think, Enemy::kThinkMax);
    EXPECT_TRUE(isWhole(target.x) && isWhole(target.z)) << target.x << " " << target.z;
    for (const float coordinate : {target.x, target.z}) {
        EXPECT_GE(coordinate, Enemy::kTargetMin);
        EXPECT_LT(coordinate, Enemy::kTargetMax);
    }
    EXPECT_TRUE(w.enemy->state == Enemy::STATE_RUN || w.enemy->state == Enemy::STATE_IDLE);

    // Long frames and short ones count alike: the decision is held for `think` more frames.
    for (int i = 0; i < think; ++i)
        w.world.engine->runFrame(i % 2 == 0 ? 4.0f * kFrame : kFrame);
    // The decision still stands when the count reaches 0; the frame after that draws the next. A
    // count of n thus covers n more frames, and frame n + 1 decides again.
    EXPECT_EQ(w.enemy->timethink, 0);
    // Height is left out because he keeps changing the target's y to his own level.
    EXPECT_EQ(w.enemy->targetPosition.x, target.x);
    EXPECT_EQ(w.enemy->targetPosition.z, target.z);
    w.world.frames(1);
    EXPECT_GE(w.enemy->timethink, Enemy::kThinkMin) << "a new decision";
}

TEST(Enemy, NoFrameCountsWhileTheGameIsPaused)
{
    Wanderer w;
    w.world.frames(1);
    // Set to run, he would be moving, so standing still during the pause means something.
    w.enemy->state = Enemy::STATE_RUN;
    w.world.frames(30);
    const int think = w.enemy->timethink;
    const glm::vec3 at = w.man().position();
    const glm::quat facing = w.man().rotation();
    w.world.engine->time().setPaused(true);
    w.world.frames(200);
    EXPECT_EQ(w.enemy->timethink, think);
    // Compared exactly: a paused frame may not move him by even a rounding error.
    EXPECT_EQ(w.man().position(), at);
    EXPECT_EQ(w.man().rotation(), facing);
    w.world.engine->time().setPaused(false);
    w.world.frames(1);
    // The count goes on from where it stood, so the 200 paused frames cost him nothing.
    EXPECT_EQ(w.enemy->timethink, think - 1);
}

// On his target, or within a millimetre of it, he has no direction to turn to: he keeps his
// facing, and nothing of him becomes NaN.
TEST(Enemy, OnHisTargetHeKeepsHisFacing)
{
    // The first case is exactly on the target, where scaling a zero vector to unit length would
    // divide by zero; the second is 0.4 mm away, inside the millimetre.
    for (const float offset : {0.0f, 0.0004f}) {
        SCOPED_TRACE(offset);
        Wanderer w;
        // Turned away from the default facing, so that a facing reset to the default would show.
        w.man().setEulerAngles({0, 30, 0});
        w.holdDecision(Enemy::STATE_RUN, {offset, 0, 0});
        w.world.frames(1);
        const glm::quat facing = w.man().rotation();
        w.world.frames(60);
        const glm::quat now = w.man().rotation();
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; 1 means an unchanged facing.
        EXPECT_NEAR(std::abs(glm::dot(now, facing)), 1.0f, 1e-6f);
        const glm::vec3 at = w.man().position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        EXPECT_TRUE(std::isfinite(w.enemy->moveDirection.x));
        EXPECT_LT(glm::length(glm::vec2(at.x - offset, at.z)), 0.01f);
    }
}

struct PoseCase {
    int state;
    const char* clip;
    bool moves;
};

// Running or standing, he turns toward his target; only running takes him there.
TEST(Enemy, HeTurnsTowardHisTargetAndRunsThereOnlyInTheRunState)
{
    const PoseCase cases[] = {
        {Enemy::STATE_RUN, "Run", true},
        {Enemy::STATE_IDLE, "Idle", false},
    };
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.clip);
        Wanderer w;
        // The target lies 5 m up and off to his side, so he has to turn from +z to +x, and the
        // height has to be brought down to his own before it can tilt him.
        w.holdDecision(c.state, {40, 5, 0});
        w.world.seconds(2);
        // A forward x above 0.99 means he is within about 8 degrees of +x.
        EXPECT_GT(w.man().forward().x, 0.99f) << "he faces the target";
        EXPECT_NEAR(w.enemy->targetPosition.y, w.man().position().y, 0.01f) << "level with him";
        EXPECT_TRUE(w.clips->isPlaying(c.clip));
        const glm::vec3 at = w.man().position();
        if (c.moves) {
            // Speed 3 for 2 s is 6 m at the most. The lower limit leaves room for the way lost
            // while turning, and the tolerance on z for the curve he runs meanwhile.
            EXPECT_GT(at.x, 4.0f) << "Speed 3 for about two seconds";
            EXPECT_LT(at.x, 6.1f);
            EXPECT_NEAR(at.z, 0.0f, 0.5f);
        } else {
            EXPECT_NEAR(at.x, 0.0f, 1e-3f);
        }
        EXPECT_NEAR(at.y, 0.0f, 0.05f) << "held on the ground";
    }
}

// Unsupported, his fall speed grows by 90 x GravityMult a second, and the move scales it by
// Speed, standing as well as running.
TEST(Enemy, HeFallsWithHisFallSpeedGrowingByNinetyTimesGravityMult)
{
    Wanderer w(false);
    w.man().setPosition({0, 100, 0});
    // A value other than 1 shows that the multiplier really enters the fall.
    w.enemy->GravityMult = 0.5f;
    w.holdDecision(Enemy::STATE_IDLE, {10, 0, 10});
    const int frames = 60;
    w.world.frames(frames);
    // 90 x 0.5 / 60 is 0.75 a frame, so after 60 frames the fall speed is -45.
    const float gain = 90.0f * 0.5f * kFrame;
    EXPECT_NEAR(w.enemy->fallvelocity, -gain * frames, 1e-3f);
    // Frame k moves by the speed of the k frames before it.
    float drop = 0.0f;
    // The first frame moves him by nothing, since k is 0. The sum of 0 to 59 is 1770, and 1770 x
    // 0.75 x 3 / 60 comes to about 66.4 m, so he ends near y 33.6.
    for (int k = 0; k < frames; ++k)
        drop += gain * static_cast<float>(k) * w.enemy->Speed * kFrame;
    EXPECT_NEAR(w.man().position().y, 100.0f - drop, 0.01f);
    EXPECT_FALSE(w.enemy->isGrounded);
}

struct BadEnemy {
    const char* what;
    // The contents of the scene's object list without its brackets, so a case can bring more than
    // one object.
    const char* objects;
    const char* message;
};

TEST(Enemy, TheGameRefusesAnEnemyThatCannotMoveOrPose)
{
    // Where `Myself` is left out, his own object is checked in its place. Where it names another
    // object, that one needs the clip player, and one on the enemy himself does not help.
    const BadEnemy cases[] = {
        {"no mover", R"({"name": "E", "components": [{"type": "ClipPlayer"}, {"type": "Enemy"}]})",
            "/E [Enemy]: characterController: needs a CharacterMover on its object"},
        {"no clips",
            R"({"name": "E", "components": [{"type": "CharacterMover"}, {"type": "Enemy"}]})",
            "/E [Enemy]: Myself: names an object without a ClipPlayer"},
        {"clips elsewhere", R"({"name": "Model"}, {"name": "E", "components": [
            {"type": "CharacterMover"}, {"type": "ClipPlayer"},
            {"type": "Enemy", "Myself": "/Model"}]})",
            "/E [Enemy]: Myself: names an object without a ClipPlayer"},
        {"a negative speed", R"({"name": "E", "components": [{"type": "CharacterMover"},
            {"type": "ClipPlayer"}, {"type": "Enemy", "Speed": -1}]})",
            "/E [Enemy]: Speed:"},
    };
    for (const BadEnemy& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        const std::string text = std::string(R"({"objects": [)") + c.objects + "]}";
        const std::string refusal = world.refusal(text);
        EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
    }
}

} // namespace
