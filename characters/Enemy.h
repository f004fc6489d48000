#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <string>

class CharacterMover;
class ClipPlayer;

// A wandering figure with no mind for the player: now and then it picks a point of the level,
// turns toward it and runs there or stands, and falls whenever nothing holds it up. Its
// decisions last a number of frames, not seconds. It has no death of its own: the damage
// handling counts it and swaps in its dead body. Its object carries a CharacterMover; the
// ClipPlayer of `Myself` holds the clips `RunPose` and `IdlePose`.
class Enemy : public Behaviour {
public:
    static constexpr const char* kClassName = "Enemy";
    static void reflect(ClassBuilder<Enemy>& c);

    static constexpr int STATE_RUN = 0;
    static constexpr int STATE_IDLE = 1;

    // Targets are world coordinates, each in kTargetMin up to kTargetMax (excluded): the
    // level is laid out round the world's origin.
    static constexpr int kTargetMin = -200;
    static constexpr int kTargetMax = 200;
    // Frames a decision lasts: kThinkMin up to kThinkMax (excluded).
    static constexpr int kThinkMin = 100;
    static constexpr int kThinkMax = 500;
    // The share of the way to the wanted facing turned in a second.
    static constexpr float kTurnFactor = 5.0f;
    // Seconds of the cross-fade between running and standing.
    static constexpr float kPoseFade = 0.3f;
    // Units per second per second that `fallvelocity` gains downward, before `GravityMult`.
    static constexpr float kGravity = -90.0f;
    // Reach of the ground ray beyond `DistanceToGround`.
    static constexpr float kProbeMargin = 0.1f;
    // Nearer its target than this (metres) it has no direction to turn to.
    static constexpr float kNoDirection = 0.001f;

    float GravityMult = 1.0f;
    // How fast the move direction comes round to the target's, per second.
    float Slip = 10.0f;
    // Vertical speed, negative down; it grows while unsupported and is never reset.
    float fallvelocity = 0.0f;
    glm::vec3 moveDirection {0.0f};
    // The object whose ClipPlayer plays the poses; its own object when unset.
    Ref<SceneObject> Myself;
    float Speed = 3.0f;
    glm::vec3 targetPosition {0.0f};
    // Frames left until the next decision: the first frame decides.
    int timethink = 0;
    std::string RunPose = "Run";
    std::string IdlePose = "Idle";
    int state = STATE_RUN;
    float DistanceToGround = 0.1f;
    // This frame's ground check.
    bool isGrounded = false;

    bool GroundChecking();

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The frame, step by step.
    void decide();
    void levelTarget();
    // The unit vector toward the target, zero where it has none (on the target).
    glm::vec3 directionToTarget() const;
    void turn(const glm::vec3& direction, float deltaTime);
    void steerMoveDirection(const glm::vec3& direction, float deltaTime);
    void move(float deltaTime);
    void fall(float deltaTime);

    ClipPlayer* poses() const;

    Ref<CharacterMover> characterController;
};
