#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

// On a result panel: a timed hook 2 s after the panel starts, for the panel's animation.
class GameCompletePanelAnimController : public Behaviour {
public:
    static constexpr const char* kClassName = "GameCompletePanelAnimController";
    static void reflect(ClassBuilder<GameCompletePanelAnimController>& c);

    static constexpr float kDelay = 2.0f;

    // The panel has no animation yet.
    void showMissionCompletePanel() { }

protected:
    void onStarted() override;
};
