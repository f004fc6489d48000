#include "vehicles/AICarScript.h"

#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

// `from` turned toward `to` by at most `maxRadians`, its length kept. Opposite directions turn
// about the world's up axis, as a car turns round.
glm::vec3 rotateTowards(const glm::vec3& from, const glm::vec3& to, float maxRadians)
{
    const float length = glm::length(from);
    if (length <= 0.0f || glm::length(to) <= 0.0f)
        return from;
    const glm::vec3 heading = from / length;
    const glm::vec3 wanted = glm::normalize(to);
    const float angle = std::acos(std::clamp(glm::dot(heading, wanted), -1.0f, 1.0f));
    if (angle <= maxRadians)
        return wanted * length;
    glm::vec3 axis = glm::cross(heading, wanted);
    if (glm::length(axis) < 1e-6f)
        axis = glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::angleAxis(maxRadians, glm::normalize(axis)) * heading * length;
}

} // namespace

void AICarScript::reflect(ClassBuilder<AICarScript>& c)
{
    c.field("waypoints", &AICarScript::waypoints)
        .field("FL", &AICarScript::FL)
        .field("FR", &AICarScript::FR)
        .field("RL", &AICarScript::RL)
        .field("RR", &AICarScript::RR)
        .field("wheelRotationSpeed", &AICarScript::wheelRotationSpeed)
        .field("carSpeed", &AICarScript::carSpeed)
        .field("currentWaypoint", &AICarScript::currentWaypoint)
        .field("isUp", &AICarScript::isUp);
}

void AICarScript::onFrame()
{
    const float deltaTime = engine().time().deltaTime();
    if (!onRoute()) {
        askForRemoval();
        return;
    }
    const glm::vec3 target = laneTarget();
    if (reached(target))
        nextWaypoint();
    driveForward(deltaTime);
    turnToward(target, deltaTime);
    spinWheels(deltaTime);
}

bool AICarScript::onRoute() const
{
    const SceneObject* route = waypoints.get();
    return route && currentWaypoint >= 0 && currentWaypoint < static_cast<int>(route->childCount());
}

// The waypoint's point on this car's lane, at the car's own height.
glm::vec3 AICarScript::laneTarget() const
{
    glm::vec3 target = waypoints->child(static_cast<size_t>(currentWaypoint)).position()
        + (isUp ? kUpLane : kDownLane);
    target.y = object().position().y;
    return target;
}

bool AICarScript::reached(const glm::vec3& target) const
{
    return glm::distance(object().position(), target) < kArrivalRadius;
}

// Past the route's end it drives on for this frame and stands from the next.
void AICarScript::nextWaypoint()
{
    currentWaypoint += isUp ? 1 : -1;
    if (!onRoute())
        askForRemoval();
}

void AICarScript::driveForward(float deltaTime)
{
    object().translate(glm::vec3(0.0f, 0.0f, carSpeed * deltaTime));
}

// Its heading toward the target, from where it now is, by the turning rate, with the world's up
// as its up.
void AICarScript::turnToward(const glm::vec3& target, float deltaTime)
{
    const glm::vec3 at = object().position();
    const glm::vec3 heading = rotateTowards(object().forward(), target - at, carSpeed * deltaTime);
    object().lookAt(at + heading);
}

void AICarScript::spinWheels(float deltaTime)
{
    const float degrees = deltaTime * wheelRotationSpeed;
    for (const Ref<SceneObject>& wheel : {FL, FR, RL, RR})
        if (SceneObject* pivot = wheel.get())
            pivot->rotate(glm::vec3(degrees, 0.0f, 0.0f));
}

void AICarScript::askForRemoval()
{
    if (removalAsked)
        return;
    removalAsked = true;
    object().destroy(kRemovalDelay);
}
