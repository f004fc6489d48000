#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

// EnemyRunAway1's twin that always plays "Drifter_Run" on its ClipPlayer: it runs straight on
// the way it faces from the first frame, never turning, stopping or hearing a shot. Its object
// carries a CharacterMover and a ClipPlayer.
class EnemyRunningAway : public Behaviour {
public:
    static constexpr const char* kClassName = "EnemyRunningAway";
    static void reflect(ClassBuilder<EnemyRunningAway>& c);

    static constexpr const char* kRunClip = "Drifter_Run";

    // Metres a second.
    float speed = 0.0f;

protected:
    void onFrame() override;
};
