#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>

// An enemy posted at one spot (a guard on a roof, a woman at a party): she idles until she is
// shot. Set to end the game on a shot, she has one chance only: any shot she hears alive, that
// is every shot that does not kill her, alerts her and she gets away.
class OnlyStandingEnemy : public Behaviour {
public:
    static constexpr const char* kClassName = "OnlyStandingEnemy";
    static void reflect(ClassBuilder<OnlyStandingEnemy>& c);

    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_DIE = 6;

    int state = STATE_IDLE;
    // Whether hearing a shot while alive fails the mission as an escape.
    bool isGameOverOnFire = false;

    void SetKinematic(bool value);
    void OnBulletFire();
    void OnDie();
    void disableAnimator();

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The same, for scene events, which pass their arguments as text.
    void SetKinematicText(const std::string& value);
};
