/*
 * Switches one camera filter together with a light, two swapped objects and the touch button. Taps
 * are polled each frame and toggle the effect, while notifications can only end it or arm a later
 * end. Starting draws the filter at once but leaves the light and the swap to a delayed call;
 * ending undoes all of them immediately. Both disable the button and schedule its return. Delayed
 * calls are not cancelled, so isEffectOn and lightDueAt decide whether a light call that arrives
 * still counts.
 */
#include "effects/CameraPlayController.h"

#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/input/TouchButton.h"
#include "engine/render/CameraEffects.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/SceneObject.h"

namespace {

constexpr const char* kEffectButton = "EffectButton";

enum EffectNumber { kNightVision = 0, kThermalVision = 1, kInfrared = 2 };

// nightvissionType 1 to 8 in the order of the kit's looks after classic; anything else classic.
NightLook::Name nightLookOf(int nightvissionType)
{
    using Name = NightLook::Name;
    // Indexed by nightvissionType itself, so the order of the entries is the mapping: 3 gives
    // Pinky, and 9 lies past the nine entries and gives Classic.
    constexpr Name kByType[] = {Name::Classic, Name::RedBurn, Name::PurpleShadow, Name::Pinky,
        Name::LowLight, Name::FX, Name::Full, Name::Dark, Name::BlueSky};
    constexpr int kTypes = static_cast<int>(std::size(kByType));
    return nightvissionType > 0 && nightvissionType < kTypes ? kByType[nightvissionType]
                                                             : Name::Classic;
}

} // namespace

void CameraPlayController::reflect(ClassBuilder<CameraPlayController>& c)
{
    c.field("isEffectOFFOnBulletFire", &CameraPlayController::isEffectOFFOnBulletFire)
        .field("effectNumber", &CameraPlayController::effectNumber)
        .field("nightvissionType", &CameraPlayController::nightvissionType)
        .field("Light", &CameraPlayController::Light)
        .require()
        .field("ObjectToOFF", &CameraPlayController::ObjectToOFF)
        .field("ObjectToON", &CameraPlayController::ObjectToON)
        .field("cam", &CameraPlayController::cam)
        .require()
        .field("isEffectOn", &CameraPlayController::isEffectOn)
        .field("button", &CameraPlayController::button)
        .require();
    // These names recur as strings in the delayed calls and the observer list, so a rename has to
    // change them there too.
    c.op("StartEffect", &CameraPlayController::StartEffect)
        .op("EndEffect", &CameraPlayController::EndEffect)
        .op("InvertEffect", &CameraPlayController::InvertEffect)
        .op("lightOn", &CameraPlayController::lightOn)
        .op("ButtonOn", &CameraPlayController::ButtonOn)
        .op("GameEnd", &CameraPlayController::GameEnd)
        .op("BulletFireForCameraPlay", &CameraPlayController::BulletFireForCameraPlay)
        .op("LastMan", &CameraPlayController::LastMan);
}

void CameraPlayController::onStarted()
{
    // The mission HUD keeps the aid's button hidden in stages without one.
    if (button)
        button->object().setActive(true);
    if (Light)
        Light->setActive(false);
    engine().cameraEffects().setCurrentCamera(cam.get());
    NotificationCenter& center = NotificationCenter::DefaultCenter(scene());
    for (const char* name : {"GameEnd", "BulletFireForCameraPlay", "LastMan"})
        center.AddObserver(*this, name);
}

void CameraPlayController::onFrame()
{
    if (engine().touch().tapped(kEffectButton))
        InvertEffect();
}

void CameraPlayController::onDisabled()
{
    // The filter lives in the engine's camera effects, not in this object, so it has to be
    // switched off explicitly.
    EndEffect();
}

void CameraPlayController::StartEffect()
{
    isEffectOn = true;
    setButton(false);
    filterOn();
    // Tells this start's light call from older ones. Started at 10.0 s, ended at 10.2 and started
    // again at 10.3, the effect is due at 10.8: the first call, at 10.5, returns without doing
    // anything and the second one acts.
    lightDueAt = engine().time().time() + kLightDelay;
    delayedCall("lightOn", kLightDelay);
    // Due a second after the light, 1.5 s against 0.5 s, so this start's light and swap come
    // before its call to enable the button.
    delayedCall("ButtonOn", kButtonDelay);
}

void CameraPlayController::lightOn()
{
    // Only the light of the switch-on still in force: not after an EndEffect, nor early for a
    // later StartEffect.
    if (!isEffectOn || lightDueAt < 0.0 || engine().time().time() < lightDueAt)
        return;
    if (Light)
        Light->setActive(true);
    showSwapped(true);
}

// Runs in full even when the effect is already off: such a call still disables the button and
// schedules ButtonOn.
void CameraPlayController::EndEffect()
{
    setButton(false);
    delayedCall("ButtonOn", kButtonDelay);
    isEffectOn = false;
    lightDueAt = -1.0;
    filterOff();
    if (Light)
        Light->setActive(false);
    showSwapped(false);
}

void CameraPlayController::InvertEffect()
{
    if (isEffectOn)
        EndEffect();
    else
        StartEffect();
}

void CameraPlayController::ButtonOn()
{
    setButton(true);
}

void CameraPlayController::GameEnd()
{
    EndEffect();
}

void CameraPlayController::BulletFireForCameraPlay()
{
    if (isEffectOFFOnBulletFire)
        EndEffect();
}

// Leaves a running effect on until the next BulletFireForCameraPlay. No method here clears the
// flag again.
void CameraPlayController::LastMan()
{
    isEffectOFFOnBulletFire = true;
}

void CameraPlayController::filterOn()
{
    CameraEffects& kit = engine().cameraEffects();
    switch (effectNumber) {
    case kInfrared:
        kit.infraredOn();
        break;
    case kThermalVision:
        kit.thermalVisionOn();
        break;
    case kNightVision:
        kit.nightVisionOn(nightLookOf(nightvissionType));
        break;
    default:
        break;
    }
}

// Goes by effectNumber as it stands now, so the number must not change between filterOn and
// filterOff if the same filter is to be switched off.
void CameraPlayController::filterOff()
{
    CameraEffects& kit = engine().cameraEffects();
    switch (effectNumber) {
    case kInfrared:
        kit.infraredOff();
        break;
    case kThermalVision:
        kit.thermalVisionOff();
        break;
    case kNightVision:
        kit.nightVisionOff();
        break;
    default:
        break;
    }
}

// ObjectToOFF shows while the effect does not, ObjectToON while it does.
void CameraPlayController::showSwapped(bool effectShown)
{
    if (ObjectToOFF)
        ObjectToOFF->setActive(!effectShown);
    if (ObjectToON)
        ObjectToON->setActive(effectShown);
}

void CameraPlayController::setButton(bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}
