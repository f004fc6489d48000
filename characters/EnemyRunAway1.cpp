/*
 * Each frame it asks for the running animation and hands the object's facing and speed to
 * RunawaySteps::runAlong, which does the moving.
 */
#include "characters/EnemyRunAway1.h"

#include "characters/RunawaySteps.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene/SceneObject.h"

void EnemyRunAway1::reflect(ClassBuilder<EnemyRunAway1>& c)
{
    c.field("speed", &EnemyRunAway1::speed).field("animationName", &EnemyRunAway1::animationName);
    c.check("CharacterMover", RunawaySteps::moverMissing);
}

// The run is asked for every frame; a clip already playing goes on.
void EnemyRunAway1::onFrame()
{
    const glm::vec3 ahead = object().forward();
    // The two animation lookups are independent, so a figure with neither component still runs;
    // reflect checks only for the mover.
    if (ClipPlayer* clips = object().getBehaviour<ClipPlayer>())
        clips->play(animationName);
    if (StateAnimator* motions = object().getBehaviour<StateAnimator>())
        motions->setBool("isRuning", true);
    RunawaySteps::runAlong(object(), ahead, speed);
}
