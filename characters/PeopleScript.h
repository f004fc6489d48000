#pragma once

#include "engine/Behaviour.h"
#include "engine/ClassBuilder.h"
#include "engine/Color.h"

#include <string>
#include <vector>

// The general crowd member: stands, talks, walks, runs or screams, and runs in panic at any
// shot. Killing one fails the mission (the damage handling reports it).
class PeopleScript : public Behaviour {
public:
    static constexpr const char* kClassName = "PeopleScript";
    static void reflect(ClassBuilder<PeopleScript>& c);

    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_RUNPANIK = 5;
    static constexpr int STATE_DIE = 6;
    static constexpr int STATE_Screem = 7;

    int state = STATE_IDLE;
    int speed = 5;
    // The looks to dress a "people"-tagged model with: the engine's materials are plain colours.
    std::vector<Color> matArray;
    // The side it turns to when it bumps into something: 0 or 1.
    int direction = 0;
    // Seconds since `direction` was last drawn.
    float timer = 0.0f;

    void changeState(int _state);
    void OnBulletFire();
    void OnDie();

protected:
    void onStarted() override;
    void onFrame() override;
    void onContact(const Contact& contact) override;

private:
    void changeStateText(const std::string& code);
};
