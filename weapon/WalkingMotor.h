#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>

class CharacterMover;

// The player's first-person walker over the CharacterMover on its object. The view controller
// feeds it a world move direction, a jump flag and a speed boost; it walks, falls and jumps
// with them and tells the view how fast it really went (walls and slopes included), which the
// camera and the rifle bob by. On a phone nothing feeds it: only keyboard axes walk.
class WalkingMotor : public Behaviour {
public:
    static constexpr const char* kClassName = "WalkingMotor";
    static void reflect(ClassBuilder<WalkingMotor>& c);

    // Metres a second at full input and no boost.
    float walkSpeed = 6.0f;
    // Metres a second squared towards the wanted speed: on the ground, and the little steering
    // left in the air.
    float groundAcceleration = 30.0f;
    float airAcceleration = 6.0f;
    // Metres a second upwards at take-off.
    float jumpSpeed = 5.0f;
    // Metres a second squared, straight down; a sniper on a ledge with no collider under him
    // is set to 0 so that he stays put.
    float gravity = 9.81f;

    // World direction to walk in, of length 0 to 1 (its y is ignored).
    glm::vec3 inputMoveDirection {0.0f};
    // Held to jump; one jump a press.
    bool inputJump = false;
    // Multiplies the walking speed; the view controller lets it relax back to 1.
    float boostMultiplier = 1.0f;

    // What the mover really did in the last frame, metres a second.
    const glm::vec3& velocity() const { return velocity_; }
    bool grounded() const;

protected:
    void onStarted() override;
    void onFrame() override;

private:
    glm::vec3 steerAcross(float dt) const;
    float riseOrFall(float dt);
    void walk(const glm::vec3& wanted, float dt);

    Ref<CharacterMover> mover_;
    glm::vec3 velocity_ {0.0f};
    // The jump flag in the previous frame: holding it jumps once, not on every landing.
    bool jumpWasHeld_ = false;
};
