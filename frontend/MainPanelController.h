#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

// The menu's main panel: starts the menu's background sound when sound is switched on.
class MainPanelController : public Behaviour {
public:
    static constexpr const char* kClassName = "MainPanelController";
    static void reflect(ClassBuilder<MainPanelController>& c);

    // Active exactly when background sound is on.
    Ref<SceneObject> sound;

    // Hooks for the panel's animation; the panel has none yet.
    void showMenus() { }
    void showMissionPanel() { }

    // Bound after the settings panel's background sound toggle, which starts and stops the
    // music itself: `sound` follows the new stored setting, so it stays true while the menu runs.
    void soundSwitched();

protected:
    void onStarted() override;

private:
    // Shows or hides `sound` for the stored setting; returns whether sound is on.
    bool showSoundSetting();
};
