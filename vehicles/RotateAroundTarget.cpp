#include "vehicles/RotateAroundTarget.h"

#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

const glm::vec3 kWorldUp {0.0f, 1.0f, 0.0f};

} // namespace

void RotateAroundTarget::reflect(ClassBuilder<RotateAroundTarget>& c)
{
    c.field("target", &RotateAroundTarget::target)
        .require()
        .field("speed", &RotateAroundTarget::speed);
}

void RotateAroundTarget::onPhysicsStep()
{
    const SceneObject* centre = target.get();
    if (!centre)
        return;
    circle(centre->position(), speed * engine().time().fixedDeltaTime());
    face(centre->position());
}

void RotateAroundTarget::circle(const glm::vec3& centre, float distance)
{
    const glm::vec3 offset = object().position() - centre;
    const float radius = glm::length(glm::vec3(offset.x, 0.0f, offset.z));
    if (radius <= 0.0f)
        return;
    // An arc of `distance` about the vertical through the target. A positive turn about world
    // up carries an object that faces the target towards its left.
    const glm::quat turn = glm::angleAxis(distance / radius, kWorldUp);
    object().setPosition(centre + turn * offset);
}

void RotateAroundTarget::face(const glm::vec3& centre)
{
    object().lookAt(centre, kWorldUp);
}
