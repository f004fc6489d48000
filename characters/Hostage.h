#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

class StateAnimator;

// The woman the hostage taker (GangsterScript) holds at gunpoint. Released when he dies, she
// walks away straight ahead; shot, by him or by the player, she dies and a moment later tells
// him to run ("runGangster"). The damage handling reports her death as a civilian's. Her object
// carries a StateAnimator (parameters "released" and "die"; she is no ragdoll) and a
// DamageManager.
class Hostage : public Behaviour {
public:
    static constexpr const char* kClassName = "Hostage";
    static void reflect(ClassBuilder<Hostage>& c);

    // The common numbering; she uses held (1), walking away (4) and dead (6) only.
    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_DIE = 6;

    // Seconds from her death to the taker's flight.
    static constexpr float kRunGangDelay = 0.1f;
    // Metres a second, walking away; she steps past whatever is in her way.
    static constexpr float kWalkAwaySpeed = 4.0f;

    int state = STATE_IDLE;

    void OnRelease();
    // Her notification handler, and her death handler for the damage handling as well.
    void HostageDie();
    void runGang();

protected:
    void onStarted() override;
    void onFrame() override;

private:
    StateAnimator* animator() const;
};
