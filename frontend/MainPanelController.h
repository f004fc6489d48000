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

protected:
    void onStarted() override;
};
