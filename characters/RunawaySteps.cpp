/*
 * Looks up the CharacterMover on a runaway's object, once to report its absence as a fault and
 * once to move him by it; without a mover, runAlong does nothing.
 */
#include "characters/RunawaySteps.h"

#include "engine/physics/CharacterMover.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"

namespace RunawaySteps {

std::string moverMissing(const Behaviour& runner)
{
    return runner.object().getBehaviour<CharacterMover>() ? ""
                                                          : "needs a CharacterMover on its object";
}

void runAlong(SceneObject& runner, const glm::vec3& direction, float speed)
{
    if (CharacterMover* mover = runner.getBehaviour<CharacterMover>())
        mover->simpleMove(direction * speed);
}

} // namespace RunawaySteps
