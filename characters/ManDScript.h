#pragma once

#include "engine/Behaviour.h"
#include "engine/ClassBuilder.h"
#include "engine/Color.h"

#include <string>
#include <vector>

// The second male crowd model: walks and panics like PeopleScript, without the scream. The
// damage handling counts its death as a kill and does not call its OnDie.
class ManDScript : public Behaviour {
public:
    static constexpr const char* kClassName = "ManDScript";
    static void reflect(ClassBuilder<ManDScript>& c);

    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_RUNPANIK = 5;
    static constexpr int STATE_DIE = 6;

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
