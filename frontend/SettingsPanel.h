#pragma once

#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class UiButton;
class UiSlider;

// The menu's settings: background sound and sound effects, each stored as 1 (on) or 0 (off)
// and shown by its button's picture, and the look sensitivity, stored as its slider is moved.
// The slider runs evenly in ratios: its middle is 1, its ends the lowest and highest stored
// values.
class SettingsPanel : public Behaviour {
public:
    static constexpr const char* kClassName = "SettingsPanel";
    static void reflect(ClassBuilder<SettingsPanel>& c);

    Ref<UiButton> soundsButton;
    Ref<UiButton> fxButton;
    Ref<UiSlider> lookSlider;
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

    void updateSprites();
    void fxONOFF();
    void soundONOFF();
    void closeSettings();

    // Where the slider, from 0 to 1, shows a look sensitivity, and what it shows there.
    static float sliderPositionOf(float lookSensitivity);
    static float lookSensitivityAt(float sliderPosition);

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The slider's value as last shown or stored: a change from it is the player's.
    float shownLook_ = 0.0f;
};
