#pragma once

#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class UiButton;

// The menu's settings: background sound and sound effects, each stored as 1 (on) or 0 (off)
// and shown by its button's picture.
class SettingsPanel : public Behaviour {
public:
    static constexpr const char* kClassName = "SettingsPanel";
    static void reflect(ClassBuilder<SettingsPanel>& c);

    Ref<UiButton> soundsButton;
    Ref<UiButton> fxButton;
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

protected:
    void onStarted() override;
};
