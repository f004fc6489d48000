#pragma once

#include "core/SaveKeys.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class UiButton;
class UiSlider;

// The menu's settings: background sound and sound effects, each stored as 1 (on) or 0 (off)
// and shown by its button's picture; the look sensitivity and the scoped one, each stored as its
// slider is moved; and the inverted vertical look, stored as 1 or 0 and shown by its button's
// label. The look sliders run evenly in ratios: the middle is 1, the ends the lowest and highest
// stored values. The render scale's slider runs evenly from its lowest value to the full window;
// the window reads the stored scale every frame. The full screen, stored as 1 or 0, and the
// frame-rate cap, stepping through the stored caps, show by their buttons' labels; the window
// follows both as they are stored. The left-handed layout, stored as 1 or 0, shows by its button's
// label; the next mission's controls are laid out by it.
class SettingsPanel : public Behaviour {
public:
    static constexpr const char* kClassName = "SettingsPanel";
    static void reflect(ClassBuilder<SettingsPanel>& c);

    Ref<UiButton> soundsButton;
    Ref<UiButton> fxButton;
    Ref<UiSlider> lookSlider;
    Ref<UiSlider> scopedLookSlider;
    Ref<UiButton> invertLookButton;
    Ref<UiSlider> renderScaleSlider;
    Ref<UiButton> fullScreenButton;
    Ref<UiButton> frameRateButton;
    Ref<UiButton> leftHandedButton;
    ImageAsset soundOFFSprite;
    ImageAsset soundONSprite;
    ImageAsset fxOFFSprite;
    ImageAsset fxONSprite;
    // Carries the menu's background audio.
    Ref<SceneObject> MainMenu;
    // Shown while sound effects are on.
    Ref<SceneObject> sound;
    int isfxON = 1;
    int isSoundON = 1;
    int isInvertLook = 0;
    int isFullScreen = 0;
    int frameRateCap = 60;
    int isLeftHanded = 0;

    void updateSprites();
    void fxONOFF();
    void soundONOFF();
    void invertLookONOFF();
    void fullScreenONOFF();
    void nextFrameRateCap();
    void leftHandedONOFF();
    void closeSettings();

    // Where a slider, from 0 to 1, shows a look sensitivity, and what it shows there.
    static float sliderPositionOf(float lookSensitivity);
    static float lookSensitivityAt(float sliderPosition);
    static float sliderPositionOfRenderScale(float renderScale);
    static float renderScaleAt(float sliderPosition);

protected:
    void onStarted() override;
    void onFrame() override;

private:
    static void show(UiSlider* slider, float position, float& shown);
    void storeMoved(
        UiSlider* slider, float& shown, SaveKeys::FloatKey key, float (*valueAt)(float));

    // Each slider's value as last shown or stored: a change from it is the player's.
    float shownLook_ = 0.0f;
    float shownScopedLook_ = 0.0f;
    float shownRenderScale_ = 0.0f;
};
