#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class TouchButton;
class ViewCamera;

// The mission's vision aid: the player switches it on and off with the touch control
// "EffectButton", and it draws the filter that effectNumber chooses over cam, shows Light and
// swaps the two optional objects. It switches itself off when a result or pause screen opens
// ("GameEnd") and, once one target is left ("LastMan"), when the bullet-time camera follows a
// shot. Every switch disables the button for longer than the filter's blend.
// One per mission scene that offers an aid; its start shows the button, which the mission's
// HUD keeps hidden otherwise.
class CameraPlayController : public Behaviour {
public:
    static constexpr const char* kClassName = "CameraPlayController";
    static void reflect(ClassBuilder<CameraPlayController>& c);

    // Each "BulletFireForCameraPlay" ends the effect; "LastMan" sets it.
    bool isEffectOFFOnBulletFire = false;
    // 0 night vision, 1 thermal vision, 2 infrared; any other value draws no filter (the light
    // and the swap still happen).
    int effectNumber = 0;
    // The night look (effectNumber 0): 1 red burn, 2 purple shadow, 3 pinky, 4 low light, 5 FX,
    // 6 full, 7 dark, 8 blue sky, any other value classic.
    int nightvissionType = 0;
    // Shown from half a second after the effect starts until it ends.
    Ref<SceneObject> Light;
    // Optional: hidden while the effect is on.
    Ref<SceneObject> ObjectToOFF;
    // Optional: shown while the effect is on.
    Ref<SceneObject> ObjectToON;
    // The camera the filters are drawn on.
    Ref<ViewCamera> cam;
    bool isEffectOn = false;
    // The touch control "EffectButton".
    Ref<TouchButton> button;

    void StartEffect();
    void EndEffect();
    void InvertEffect();
    // Run by delayed calls.
    void lightOn();
    void ButtonOn();

    // Notification handlers.
    void GameEnd();
    void BulletFireForCameraPlay();
    void LastMan();

    // Seconds after StartEffect that the light comes on, and after every switch that the
    // button is enabled again: longer than the filter's blend.
    static constexpr float kLightDelay = 0.5f;
    static constexpr float kButtonDelay = 1.5f;

protected:
    void onStarted() override;
    void onFrame() override;
    void onDisabled() override;

private:
    // The switches, step by step.
    void filterOn();
    void filterOff();
    void showSwapped(bool effectShown);
    void setButton(bool enabled);

    // Scaled game time at which the light of the latest StartEffect comes due; -1 once the
    // effect is off, so that a light still scheduled from before does nothing.
    double lightDueAt = -1.0;
};
