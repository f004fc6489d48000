#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class FPSController;
class GunHanddle;
class SceneObject;
class UiImage;
class UiSlider;

// Turns the mission screen's controls into play, every frame: the touch pad "TouchpadGun"
// aims, the zoom slider zooms, "ButtonShoot" pulls the trigger and "HoldBreathButton" holds
// the breath. A drag across the whole pad turns the view by the width of what it shows, at any
// zoom, times the stored look sensitivity (its scoped one while zoomed in) and the rifle's own
// multipliers; the vertical look may be stored inverted. It owns the breath
// gauge: the button's picture fills over "BreathTimer" seconds, a press spends what it holds to
// steady the aim, and an empty gauge locks the button for kLockoutSeconds before it starts filling
// again. On a desktop the keyboard also walks, jumps, boosts, reloads, changes rifles and corrects
// the aim, by the controls of the key table; a game controller's right stick aims (at full tilt
// it turns the view by half its visible width a second) and its buttons work the controls the
// table gives them. While the game is paused it passes on nothing at all.
//
// It sits on the player object beside the view controller and the rifle rack.
class FPSInputController : public Behaviour {
public:
    static constexpr const char* kClassName = "FPSInputController";
    static void reflect(ClassBuilder<FPSInputController>& c);

    // Both on this object, found when loaded.
    Ref<GunHanddle> gunHanddle;
    Ref<FPSController> FPSmotor;
    // The breath is held, or the gauge ran out and is locked.
    bool isStopBreath = false;
    // Seconds of breath in the gauge; below 0 while it is locked and then still reading empty.
    float breathTimer = 0.0f;
    // Seconds a full gauge holds: the stored "BreathTimer".
    float breathTimerConst = 10.0f;
    // Found by name when it starts; the button's UiImage fill shows the gauge.
    Ref<SceneObject> breathButton;
    // Shown while zoomed.
    Ref<SceneObject> scopeImage;
    // The first slider of the scene.
    Ref<UiSlider> zoomSlider;
    // The aiming pad's object, found when it starts.
    Ref<SceneObject> aimPad;

    // The stored look sensitivities, unzoomed and zoomed in, and whether the vertical look is
    // inverted, read when it starts.
    float lookSensitivity = 1.0f;
    float scopedLookSensitivity = 1.0f;
    bool invertLook = false;

    // The view's look input that one unit of the aiming pad's axes gives now: the view turns
    // sensitivityX (times the rifle's multiplier) degrees a unit of look input, and the pad's
    // width is to turn its visible width. 0 without the pad or the view's camera.
    float lookPerPadUnit() const;
    // The same for a turn by the view's visible width: what the right stick's turn is scaled by.
    float lookPerVisibleWidth() const;

    // How long past empty the held breath keeps the button locked.
    static constexpr float kLockoutSeconds = 3.0f;

protected:
    void onLoaded() override;
    void onStarted() override;
    void onFrame() override;

private:
    // The breath gauge, step by step.
    void runBreathGauge(float dt);
    void holdBreath(float dt);
    void startHolding();
    void refill(float dt);
    float gaugeFill() const;
    float gaugeShare() const;
    void showGauge();
    UiImage* gaugeImage() const;

    // The zoom slider is off its no-zoom end.
    bool zoomedIn() const;

    // The aiming pad's width in its axis units; 0 without the pad.
    float padWidthUnits() const;

    // The rest of the frame, step by step.
    void zoom();
    void desktopZoom(UiSlider& slider) const;
    void aim();
    void walkJumpAndBoost();
    void fire();
    void rackKeys();
};
