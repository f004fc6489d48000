#include "weapon/WalkingMotor.h"

#include "engine/Engine.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene/SceneObject.h"

#include <glm/geometric.hpp>

void WalkingMotor::reflect(ClassBuilder<WalkingMotor>& c)
{
    c.field("walkSpeed", &WalkingMotor::walkSpeed)
        .field("groundAcceleration", &WalkingMotor::groundAcceleration)
        .field("airAcceleration", &WalkingMotor::airAcceleration)
        .field("jumpSpeed", &WalkingMotor::jumpSpeed)
        .field("gravity", &WalkingMotor::gravity);
}

bool WalkingMotor::grounded() const
{
    return mover_ && mover_->isGrounded();
}

void WalkingMotor::onStarted()
{
    mover_ = object().getBehaviour<CharacterMover>();
}

void WalkingMotor::onFrame()
{
    const float dt = engine().time().deltaTime();
    // Paused: nothing moves, and the last speed is still what the view last saw.
    if (dt <= 0.0f)
        return;
    glm::vec3 wanted = steerAcross(dt);
    wanted.y = riseOrFall(dt);
    walk(wanted, dt);
}

// The speed across the ground closes in on the input's at a bounded rate, so a tap of a key
// does not throw the view into full bob at once.
glm::vec3 WalkingMotor::steerAcross(float dt) const
{
    const glm::vec3 flatInput(inputMoveDirection.x, 0.0f, inputMoveDirection.z);
    const glm::vec3 target = flatInput * walkSpeed * boostMultiplier;
    const glm::vec3 current(velocity_.x, 0.0f, velocity_.z);
    glm::vec3 change = target - current;
    const float most = (grounded() ? groundAcceleration : airAcceleration) * dt;
    const float length = glm::length(change);
    if (length > most)
        change *= most / length;
    return current + change;
}

float WalkingMotor::riseOrFall(float dt)
{
    const bool pressed = inputJump && !jumpWasHeld_;
    jumpWasHeld_ = inputJump;
    float up = velocity_.y;
    if (grounded())
        up = pressed ? jumpSpeed : 0.0f;
    // Even standing, a little fall each frame keeps the mover's feet probing the ground.
    return up - gravity * dt;
}

void WalkingMotor::walk(const glm::vec3& wanted, float dt)
{
    CharacterMover* mover = mover_.get();
    if (!mover) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    const glm::vec3 before = object().position();
    mover->move(wanted * dt);
    // Measured, not wanted: a wall or the ground stops the bob as it stops the walk.
    velocity_ = (object().position() - before) / dt;
}
