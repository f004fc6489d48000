#pragma once

#include "engine/Behaviour.h"
#include "engine/ClassBuilder.h"
#include "engine/Color.h"

#include <string>
#include <vector>

// The female crowd model: stands, walks in place, runs, and runs in panic at any shot. She
// dies as a ragdoll. Killing her fails the mission (the damage handling reports it).
class Woman : public Behaviour {
public:
    static constexpr const char* kClassName = "Woman";
    static void reflect(ClassBuilder<Woman>& c);

    // Her model numbers walking 2 and talking 3, the other crowd models the reverse.
    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_WALK = 2;
    static constexpr int STATE_TALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_RUNPANIK = 5;
    static constexpr int STATE_DIE = 6;

    int state = STATE_IDLE;
    int speed = 5;
    // Kept like the other crowd models' list; she does not re-dress herself.
    std::vector<Color> matArray;
    // The side she turns to when she bumps into something: 0 or 1.
    int direction = 0;
    // Seconds since `direction` was last drawn.
    float timer = 0.0f;

    void changeState(int _state);
    void OnBulletFire();
    void OnDie();
    void SetKinematic(bool value);
    void disableAnimator();

protected:
    void onStarted() override;
    void onFrame() override;
    void onContact(const Contact& contact) override;

private:
    void changeStateText(const std::string& code);
    void SetKinematicText(const std::string& value);
};
