/*
 * Each frame it plays one fixed clip and passes the object's facing and speed to
 * RunawaySteps::runAlong, which does the moving.
 */
#include "characters/EnemyRunningAway.h"

#include "characters/RunawaySteps.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/scene/SceneObject.h"

void EnemyRunningAway::reflect(ClassBuilder<EnemyRunningAway>& c)
{
    c.field("speed", &EnemyRunningAway::speed);
    c.check("CharacterMover", RunawaySteps::moverMissing);
    c.check("ClipPlayer", [](const EnemyRunningAway& runner) -> std::string {
        return runner.object().getBehaviour<ClipPlayer>() ? "" : "needs a ClipPlayer on its object";
    });
}

// The run is asked for every frame; a clip already playing goes on.
void EnemyRunningAway::onFrame()
{
    const glm::vec3 ahead = object().forward();
    // Although reflect checks for a ClipPlayer, the lookup is guarded, so the step below does not
    // depend on it.
    if (ClipPlayer* clips = object().getBehaviour<ClipPlayer>())
        clips->play(kRunClip);
    RunawaySteps::runAlong(object(), ahead, speed);
}
