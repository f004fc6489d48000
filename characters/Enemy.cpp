/*
 * Drives a wanderer frame by frame: a countdown or a fresh random decision, a ground check, then
 * turning, steering and moving toward the target, and last the gain in falling speed. The steps
 * hand their results on through targetPosition, moveDirection, fallvelocity and isGrounded, so
 * their order in onFrame matters. Movement goes through the CharacterMover on its own object,
 * while clips go to the ClipPlayer of Myself, which may be another object.
 */
#include "characters/Enemy.h"

#include "engine/Engine.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

const glm::vec3 kDown {0.0f, -1.0f, 0.0f};
const glm::vec3 kWorldUp {0.0f, 1.0f, 0.0f};

// It moves and falls by its mover: without one it would stand in the air for ever.
std::string moverMissing(const Enemy& enemy)
{
    return enemy.object().getBehaviour<CharacterMover>() ? ""
                                                         : "needs a CharacterMover on its object";
}

// Judges the same object that onStarted will settle on: an unset Myself stands for the figure's
// own object.
std::string posesMissing(const Enemy& enemy)
{
    const SceneObject* posed = enemy.Myself ? enemy.Myself.get() : &enemy.object();
    return posed->getBehaviour<ClipPlayer>() ? "" : "names an object without a ClipPlayer";
}

} // namespace

void Enemy::reflect(ClassBuilder<Enemy>& c)
{
    c.field("GravityMult", &Enemy::GravityMult)
        .field("Slip", &Enemy::Slip)
        .check(atLeast(0.0))
        .field("fallvelocity", &Enemy::fallvelocity)
        .field("moveDirection", &Enemy::moveDirection)
        .field("Myself", &Enemy::Myself)
        .check(posesMissing)
        .field("Speed", &Enemy::Speed)
        .check(atLeast(0.0))
        .field("targetPosition", &Enemy::targetPosition)
        .field("timethink", &Enemy::timethink)
        .field("RunPose", &Enemy::RunPose)
        .field("IdlePose", &Enemy::IdlePose)
        .field("state", &Enemy::state)
        .field("DistanceToGround", &Enemy::DistanceToGround)
        .check(atLeast(0.0))
        .field("isGrounded", &Enemy::isGrounded);
    c.check("characterController", moverMissing);
}

ClipPlayer* Enemy::poses() const
{
    const SceneObject* posed = Myself.get();
    return posed ? posed->getBehaviour<ClipPlayer>() : nullptr;
}

void Enemy::onStarted()
{
    // poses() has no fallback of its own and gives null for an unset Myself, so this comes before
    // its first use.
    if (!Myself)
        Myself = Ref<SceneObject>(&object());
    characterController = Ref<CharacterMover>(object().getBehaviour<CharacterMover>());
    if (ClipPlayer* clips = poses())
        clips->playQueued(IdlePose);
}

// While the game is paused no frame counts: a decision lasts frames of play, and a paused
// frame moves nothing anyway.
void Enemy::onFrame()
{
    const GameTime& time = engine().time();
    if (time.paused())
        return;
    const float deltaTime = time.deltaTime();
    decide();
    isGrounded = GroundChecking();
    // Targets are drawn at height 0. Unlevelled, a target 50 away seen from a height of 50 would
    // leave only about 0.71 of the unit direction horizontal, and the run would be slower.
    levelTarget();
    const glm::vec3 direction = directionToTarget();
    turn(direction, deltaTime);
    steerMoveDirection(direction, deltaTime);
    // move() takes the fall from fallvelocity itself, so this y only mirrors it and replaces
    // whatever the blend in steerMoveDirection left there.
    moveDirection.y = fallvelocity;
    move(deltaTime);
    // Comes after the move, so the speed gained here is first felt in the next frame.
    fall(deltaTime);
}

void Enemy::decide()
{
    // A draw of 100 gives 100 frames that only count down; the frame after them decides again.
    if (timethink > 0) {
        timethink -= 1;
        return;
    }
    Random& random = engine().random();
    const int a = random.range(kTargetMin, kTargetMax);
    const int b = random.range(kTargetMin, kTargetMax);
    targetPosition = glm::vec3(static_cast<float>(a), 0.0f, static_cast<float>(b));
    timethink = random.range(kThinkMin, kThinkMax);
    // The upper end is excluded, so the + 1 is what lets STATE_IDLE be drawn.
    state = random.range(STATE_RUN, STATE_IDLE + 1);
}

void Enemy::levelTarget()
{
    targetPosition.y = object().position().y;
}

glm::vec3 Enemy::directionToTarget() const
{
    const glm::vec3 toTarget = targetPosition - object().position();
    const float distance = glm::length(toTarget);
    // On the target the length is near zero and dividing by it would give a useless vector; turn()
    // takes the zero vector as a sign to keep the present facing.
    return distance < kNoDirection ? glm::vec3(0.0f) : toTarget / distance;
}

void Enemy::turn(const glm::vec3& direction, float deltaTime)
{
    if (direction == glm::vec3(0.0f))
        return;
    // With x before z, a direction along +z gives an angle of 0 and one along +x gives 90 degrees.
    const glm::quat facing = glm::angleAxis(std::atan2(direction.x, direction.z), kWorldUp);
    // A frame of 0.02 s turns a tenth of what is left. Beyond 0.2 s the share would pass 1 and
    // overshoot, hence the clamp.
    const float share = std::clamp(deltaTime * kTurnFactor, 0.0f, 1.0f);
    object().setRotation(glm::slerp(object().rotation(), facing, share));
}

void Enemy::steerMoveDirection(const glm::vec3& direction, float deltaTime)
{
    ClipPlayer* clips = poses();
    switch (state) {
    case STATE_RUN: {
        if (clips)
            clips->crossFade(RunPose, kPoseFade);
        // With Slip at 10, a frame of 0.02 s closes a fifth of the gap, so a new target bends the
        // run gradually.
        const float share = std::clamp(deltaTime * Slip, 0.0f, 1.0f);
        moveDirection += (direction - moveDirection) * share;
        break;
    }
    case STATE_IDLE:
        if (clips)
            clips->crossFade(IdlePose, kPoseFade);
        // Standing takes effect at once, without Slip; the fall goes on, since move() adds it
        // separately.
        moveDirection = glm::vec3(0.0f);
        break;
    default:
        break;
    }
}

// The fall is scaled by Speed as well as the run.
void Enemy::move(float deltaTime)
{
    if (CharacterMover* mover = characterController.get())
        mover->move(glm::vec3(moveDirection.x, fallvelocity, moveDirection.z) * Speed * deltaTime);
}

// Never reset on landing: the mover's collision holds it on the ground.
void Enemy::fall(float deltaTime)
{
    if (!isGrounded)
        fallvelocity += GravityMult * kGravity * deltaTime;
}

bool Enemy::GroundChecking()
{
    const CharacterMover* mover = characterController.get();
    if (!mover)
        return false;
    if (mover->isGrounded())
        return true;
    const glm::vec3 centre = mover->placement(mover->shape()).position;
    // Its reach, DistanceToGround plus the margin, counts from the centre of the mover's shape.
    RayHit hit;
    return scene().physics().raycast(centre, kDown, DistanceToGround + kProbeMargin, hit);
}
