#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>

// A figure that runs straight on the way it faces from the first frame: it never turns, stops
// or hears a shot, and facing a wall it keeps pushing against it. It has no death of its own:
// the damage handling counts it. Its object carries a CharacterMover and may carry a
// ClipPlayer (playing `animationName`) or a StateAnimator (its "isRuning" set), or neither.
class EnemyRunAway1 : public Behaviour {
public:
    static constexpr const char* kClassName = "EnemyRunAway1";
    static void reflect(ClassBuilder<EnemyRunAway1>& c);

    // Metres a second.
    float speed = 0.0f;
    std::string animationName;

protected:
    void onFrame() override;
};
