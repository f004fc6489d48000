#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>

class StateAnimator;

// The hostage taker: he holds a woman (Hostage) at gunpoint and shoots her half a second after
// he hears a shot, which loses the mission. Killed first, he lets her go. He talks to her only
// through notifications: "HostageDie" when he fires, "OnRelease" when he dies; her "runGangster"
// turns him about and sends him running. His object carries a StateAnimator (parameters "run"
// and "die"; he is no ragdoll) and a DamageManager.
class GangsterScript : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterScript";
    static void reflect(ClassBuilder<GangsterScript>& c);

    // The common numbering; he uses holding (1), running (4) and dead (6) only.
    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_DIE = 6;

    // Seconds from a heard shot to his own at the hostage.
    static constexpr float kReactionTime = 0.5f;
    // Metres a second, running; he steps past whatever is in his way.
    static constexpr float kRunSpeed = 4.0f;
    // Seconds his muzzle flash is kept before it is removed.
    static constexpr float kMuzzleLifetime = 3.0f;

    int state = STATE_IDLE;
    // Kept for the scenes that set it; nothing he does reads it.
    int TimeToKill = 30;
    // The muzzle-flash template, copied at MuzzlePoint when he fires. Either unset: he still
    // shoots her, without a flash.
    Ref<SceneObject> MuzzleFX;
    // The muzzle of his gun, inside his own model.
    Ref<SceneObject> MuzzlePoint;

    void changeState(int _state);
    void OnBulletFire();
    void createMuzzle();
    void runGangster();
    void OnDie();

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The same, for scene events, which pass their arguments as text.
    void changeStateText(const std::string& code);

    // createMuzzle, step by step: the flash is looks only and may be left out.
    void showMuzzleFlash();

    bool holding() const { return state != STATE_RUN && state != STATE_DIE; }
    StateAnimator* animator() const;

    // Nothing reads it.
    float timer = 0.0f;
};
