#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <vector>

class ScoreManager;
class SceneObject;

// On the root of the mission's HUD: while bullet time follows a shot, the screen shows the
// flight alone. The HUD's controls and texts (its children) and the score overlay hide, so a
// hidden control takes no touches either, and come back as they were once the shot is over.
class BulletTimeHidesHud : public Behaviour {
public:
    static constexpr const char* kClassName = "BulletTimeHidesHud";
    static void reflect(ClassBuilder<BulletTimeHidesHud>& c);

    bool hidden() const { return hidden_; }

protected:
    void onFrame() override;
    void onDisabled() override;

private:
    void hide();
    void show();

    bool hidden_ = false;
    // What hide() turned off, to be turned on again: a child off before stays off.
    std::vector<Ref<SceneObject>> hiddenChildren_;
    Ref<ScoreManager> hiddenScore_;
};
