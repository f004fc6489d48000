#pragma once

#include <glm/vec3.hpp>
#include <string>

class Behaviour;
class SceneObject;

// What the two runaway classes share.
namespace RunawaySteps {

// The fault of a runaway without a CharacterMover on its object, empty when it has one: it
// runs and falls only by its mover.
std::string moverMissing(const Behaviour& runner);
// A simple move at `speed` along `direction`; the mover adds gravity and the frame time.
void runAlong(SceneObject& runner, const glm::vec3& direction, float speed);

} // namespace RunawaySteps
