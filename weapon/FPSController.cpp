#include "weapon/FPSController.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "weapon/WalkingMotor.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr glm::vec3 kUp {0.0f, 1.0f, 0.0f};
// Turning about -X lifts the forward axis, so a positive pitch looks up.
constexpr glm::vec3 kPitchAxis {-1.0f, 0.0f, 0.0f};

// The engine's Euler order (SceneObject.h): roll, then pitch, then yaw.
glm::quat fromEuler(const glm::vec3& degrees)
{
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, glm::vec3(1, 0, 0))
        * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Euler angles come back within 0 to 360, so a turn across 0 would read as almost a full turn
// the other way.
float shortestTurn(float degrees)
{
    const float wrapped = std::fmod(degrees + 180.0f, 360.0f);
    return (wrapped < 0.0f ? wrapped + 360.0f : wrapped) - 180.0f;
}

// Past 1 the follow would overshoot its goal (a time scale above delayMouse, a long physics
// step): it arrives instead.
float followFactor(float factor)
{
    return std::clamp(factor, 0.0f, 1.0f);
}

} // namespace

void FPSController::reflect(ClassBuilder<FPSController>& c)
{
    c.field("FPSCamera", &FPSController::FPSCamera)
        .field("FPSmain", &FPSController::FPSmain)
        .field("GunView", &FPSController::GunView)
        .field("sensitivityXMult", &FPSController::sensitivityXMult)
        .field("sensitivityYMult", &FPSController::sensitivityYMult)
        .field("sensitivityX", &FPSController::sensitivityX)
        .field("sensitivityY", &FPSController::sensitivityY)
        .field("minimumX", &FPSController::minimumX)
        .field("maximumX", &FPSController::maximumX)
        .field("minimumY", &FPSController::minimumY)
        .field("maximumY", &FPSController::maximumY)
        .field("delayMouse", &FPSController::delayMouse)
        .field("noiseX", &FPSController::noiseX)
        .field("noiseY", &FPSController::noiseY)
        .field("Noise", &FPSController::Noise);
    c.check("motor", [](const FPSController& view) -> std::string {
        return view.object().getBehaviour<WalkingMotor>() ? ""
                                                          : "needs a WalkingMotor on its object";
    });
}

void FPSController::HideGun(bool visible)
{
    if (ViewCamera* gunCamera = GunView.get())
        gunCamera->setEnabled(visible);
}

void FPSController::Aim(const glm::vec2& lookInput)
{
    mouseDirection = lookInput;
}

void FPSController::Jump(bool jump)
{
    if (WalkingMotor* m = motor.get())
        m->inputJump = jump;
}

void FPSController::Boost(float mult)
{
    if (WalkingMotor* m = motor.get())
        m->boostMultiplier = mult;
}

void FPSController::Holdbreath(float val)
{
    breathHolderValtarget = val;
}

void FPSController::Stun(float val)
{
    stunY = val;
}

void FPSController::CameraForceRotation(const glm::vec3& axis)
{
    localCameraRotationOffset = axis;
}

float FPSController::ClampAngle(float angle, float min, float max)
{
    if (angle < -360.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    return std::clamp(angle, min, max);
}

SceneObject& FPSController::pivot() const
{
    SceneObject* main = FPSmain.get();
    return main ? *main : object();
}

void FPSController::onStarted()
{
    if (!FPSCamera)
        FPSCamera = object().getBehaviourInChildren<ViewCamera>();
    if (ViewCamera* camera = FPSCamera.get()) {
        localCameraPositionTemp = camera->object().localPosition();
        localCameraRotationTemp = camera->object().localRotation();
        cameraRestEuler_ = camera->object().localEulerAngles();
        lastRotation = camera->object().eulerAngles();
    }
    motor = object().getBehaviour<WalkingMotor>();
    // Contacts must never turn the player: only the look does.
    if (PhysicsBody* body = object().getBehaviour<PhysicsBody>())
        body->freezeRotation = true;
    // This object's own rotation when there is no FPSmain, since the look then turns it.
    originalRotation = pivot().localRotation();
}

void FPSController::onFrame()
{
    const GameTime& time = engine().time();
    // A paused view holds still: neither the sway nor the last look input moves its targets.
    if (time.paused())
        return;
    const float ts = time.timeScale();
    relaxBoost(time.deltaTime());
    decayKick();
    readStability();
    sway(ts, time.time());
    advanceTargets();
    followTargets(ts);
    wrapFullTurn();
    applyLimits();
    turnPivot();
    followBreath();
    measureRotationChange();
}

void FPSController::relaxBoost(float dt)
{
    if (WalkingMotor* m = motor.get())
        m->boostMultiplier += (1.0f - m->boostMultiplier) * dt;
}

void FPSController::decayKick()
{
    stunY += (0.0f - stunY) / 20.0f;
}

void FPSController::readStability()
{
    // The store starts at 1 and the upgrade only raises it; a lower value would divide by zero
    // or turn the sway up, so it counts as the lowest level.
    const int level = std::max(SaveKeys::read(engine().store(), SaveKeys::kStability), 1);
    noiseX = noiseY = 0.1f / static_cast<float>(level);
}

void FPSController::sway(float ts, double now)
{
    if (!Noise) {
        noisedeltaX = noisedeltaY = 0.0f;
        return;
    }
    Random& random = engine().random();
    const float r1 = static_cast<float>(random.range(-10, 10));
    const float r2 = static_cast<float>(random.range(-10, 10));
    const float cosNow = static_cast<float>(std::cos(now));
    const float sinNow = static_cast<float>(std::sin(now));
    noisedeltaX += ts * (noiseX * cosNow * r1 / 5.0f - noisedeltaX) / 100.0f;
    noisedeltaY += ts * (noiseY * sinNow * r2 / 5.0f - noisedeltaY) / 100.0f;
}

// Per frame, not per second: the look input is already this frame's drag.
void FPSController::advanceTargets()
{
    rotationXtemp
        += noisedeltaX * breathHolderVal + mouseDirection.x * sensitivityX * sensitivityXMult;
    rotationYtemp
        += noisedeltaY * breathHolderVal + mouseDirection.y * sensitivityY * sensitivityYMult;
}

// Scaled by the time scale: slow motion slows the view down, a pause holds it.
void FPSController::followTargets(float ts)
{
    const float factor = delayMouse > 0.0f ? followFactor(ts / delayMouse) : 1.0f;
    rotationX += (rotationXtemp - rotationX) * factor;
    rotationY += (rotationYtemp - rotationY) * factor;
}

void FPSController::wrapFullTurn()
{
    if (rotationX < 360.0f && rotationX > -360.0f)
        return;
    // A full turn faces the same way. Both move by it, so a target still ahead of the view
    // stays ahead and the rest of the drag is not lost.
    const float turn = rotationX > 0.0f ? 360.0f : -360.0f;
    rotationX -= turn;
    rotationXtemp -= turn;
}

// The pitch target is held at the limits, so dragging back moves the view at once; the yaw
// target is left free.
void FPSController::applyLimits()
{
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    rotationY = ClampAngle(rotationY, minimumY, maximumY);
    rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);
}

void FPSController::turnPivot()
{
    const glm::quat yaw = glm::angleAxis(glm::radians(rotationX), kUp);
    const glm::quat pitch = glm::angleAxis(glm::radians(rotationY + stunY), kPitchAxis);
    pivot().setLocalRotation(originalRotation * yaw * pitch);
}

void FPSController::followBreath()
{
    breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10.0f;
}

void FPSController::measureRotationChange()
{
    const ViewCamera* camera = FPSCamera.get();
    if (!camera)
        return;
    const glm::vec3 now = camera->object().eulerAngles();
    const glm::vec3 change = now - lastRotation;
    rotationDif = {shortestTurn(change.x), shortestTurn(change.y), shortestTurn(change.z)};
    lastRotation = now;
}

void FPSController::Move(const glm::vec3& directionVector)
{
    direction = directionVector;
    glm::vec3 scaled = directionVector;
    const float length = glm::length(scaled);
    // Squared: a light push on a stick walks slowly, a full one at full speed.
    if (length > 0.0f)
        scaled *= std::pow(std::min(1.0f, length), 2.0f) / length;
    const float heading = FPSmain ? FPSmain->localEulerAngles().y : object().eulerAngles().y;
    if (WalkingMotor* m = motor.get())
        m->inputMoveDirection = glm::angleAxis(glm::radians(heading), kUp) * scaled;
}

void FPSController::onPhysicsStep()
{
    const float step = engine().time().fixedDeltaTime();
    const double t = engine().time().fixedTime();
    localCameraRotationOffset
        = glm::mix(localCameraRotationOffset, glm::vec3(0.0f), followFactor(step * 3.0f));
    bobCamera(bobForSpeed(), step, t);
}

FPSController::Bob FPSController::bobForSpeed() const
{
    const WalkingMotor* m = motor.get();
    const float s = m ? glm::length(m->velocity()) * 0.5f : 0.0f;
    if (s > 3.0f)
        return {2.0f, 1.8f};
    return {1.0f, s > 1.0f ? 1.0f : 0.0f};
}

// At rest (frequency 0) the cosine holds at 1, so the camera settles 0.3 above its rest place.
void FPSController::bobCamera(const Bob& bob, float step, double t)
{
    ViewCamera* camera = FPSCamera.get();
    if (!camera)
        return;
    SceneObject& view = camera->object();
    const double phase = bob.frequency * t;
    const glm::vec3 sway(bob.amplitude * 0.2f * static_cast<float>(std::sin(phase * 5.0)),
        bob.amplitude * 0.3f * static_cast<float>(std::cos(phase * 10.0)), 0.0f);
    const float k = followFactor(step * 3.0f);
    view.setLocalPosition(glm::mix(view.localPosition(), localCameraPositionTemp + sway, k));
    const glm::quat rest = fromEuler(cameraRestEuler_ + localCameraRotationOffset);
    view.setLocalRotation(glm::slerp(view.localRotation(), rest, k));
}
