#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class ViewCamera;
class WalkingMotor;

// The player's view. Every frame it turns the pivot FPSmain by a yaw and a pitch that follow
// the touch pad with smoothing, adds the rifle's kick and an aim sway whose strength comes
// from the stored "stability" upgrade and which a held breath calms. Every physics step it
// bobs the view camera by the walking speed and lets the rifle's camera roll kick die away.
// While the game is paused the view holds still.
//
// The input mapping and the rifle write its fields directly (the look input, the breath
// target, the kick, the roll kick, the sensitivity multipliers, the sway flag); the rifle reads
// rotationDif and direction back. Angles are degrees.
class FPSController : public Behaviour {
public:
    static constexpr const char* kClassName = "FPSController";
    static void reflect(ClassBuilder<FPSController>& c);

    // The walking motor on this object, found at start.
    Ref<WalkingMotor> motor;
    // This frame's look input, from the touch pad.
    glm::vec2 mouseDirection {0.0f};
    // The view camera; unset, the first camera on this object or below it.
    Ref<ViewCamera> FPSCamera;
    // What the look turns; unset, this object.
    Ref<SceneObject> FPSmain;
    // The camera that draws the rifle, switched off while zoomed.
    Ref<ViewCamera> GunView;
    // Written every frame by the rifle: lower while zoomed.
    float sensitivityXMult = 1.0f;
    float sensitivityYMult = 1.0f;
    // Degrees of target turn per unit of look input.
    float sensitivityX = 15.0f;
    float sensitivityY = 15.0f;
    float minimumX = -360.0f;
    float maximumX = 360.0f;
    float minimumY = -60.0f;
    float maximumY = 60.0f;
    // Each frame the view covers 1/delayMouse of the way to its target.
    float delayMouse = 3.0f;
    // Sway strength, from "stability" every frame.
    float noiseX = 0.1f;
    float noiseY = 0.1f;
    // Sway on; the rifle sets it on its first zoom and nothing clears it.
    bool Noise = false;

    // Yaw and pitch now, and where they are heading.
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationXtemp = 0.0f;
    float rotationYtemp = 0.0f;
    glm::quat originalRotation {1.0f, 0.0f, 0.0f, 0.0f};
    // The sway's turn per frame.
    float noisedeltaX = 0.0f;
    float noisedeltaY = 0.0f;
    // The rifle's upward kick; keeps 95 % of itself each frame.
    float stunY = 0.0f;
    // How much of the sway reaches the aim: its target is 1 breathing, 0 with the breath held.
    float breathHolderValtarget = 1.0f;
    float breathHolderVal = 1.0f;
    // The last walking input.
    glm::vec3 direction {0.0f};
    // How far the view camera's Euler angles turned since the previous frame, each within
    // -180 to 180.
    glm::vec3 rotationDif {0.0f};
    glm::vec3 lastRotation {0.0f};
    // The view camera's rest pose, recorded at start.
    glm::vec3 localCameraPositionTemp {0.0f};
    glm::quat localCameraRotationTemp {1.0f, 0.0f, 0.0f, 0.0f};
    // The camera roll kick of a bolt worked while zoomed, dying away.
    glm::vec3 localCameraRotationOffset {0.0f};

    void HideGun(bool visible);
    void Aim(const glm::vec2& lookInput);
    void Move(const glm::vec3& directionVector);
    void Jump(bool jump);
    void Boost(float mult);
    void Holdbreath(float val);
    void Stun(float val);
    void CameraForceRotation(const glm::vec3& axis);
    static float ClampAngle(float angle, float min, float max);

protected:
    void onStarted() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    // The look, step by step.
    void relaxBoost(float dt);
    void decayKick();
    void readStability();
    void sway(float ts, double now);
    void advanceTargets();
    void followTargets(float ts);
    void wrapFullTurn();
    void applyLimits();
    void turnPivot();
    void followBreath();
    void measureRotationChange();

    // The camera bob, step by step.
    struct Bob {
        float amplitude;
        float frequency;
    };
    Bob bobForSpeed() const;
    void bobCamera(const Bob& bob, float step, double t);

    SceneObject& pivot() const;

    // The Euler angles of localCameraRotationTemp, which the roll kick is added to.
    glm::vec3 cameraRestEuler_ {0.0f};
};
