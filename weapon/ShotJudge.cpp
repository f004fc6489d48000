#include "weapon/ShotJudge.h"

#include "core/DamageManager.h"
#include "core/HitZone.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RayHit.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string_view>

namespace {

// A character counts as aimed at when a zone of his lies within this angle of the line of fire.
constexpr float kAimedWithinDegrees = 1.0f;

bool canBeAimedAt(const HitZone& zone)
{
    const DamageManager* character = zone.damageManage.get();
    return character && character->hp > 0 && !character->isBystander();
}

// The point of the zone's collider nearest `p`; the zone's own position without one.
glm::vec3 nearestPointOf(const HitZone& zone, const glm::vec3& p)
{
    const Collider* collider = zone.object().getBehaviour<Collider>();
    if (!collider)
        return zone.object().position();
    const ColliderShape shape = collider->shape();
    const ColliderPose pose = collider->placement(shape);
    const glm::vec3 local = glm::inverse(pose.rotation) * (p - pose.position);
    glm::vec3 nearest = local;
    switch (shape.kind) {
    case ColliderShape::Kind::Box:
        nearest = glm::clamp(local, -0.5f * shape.size, 0.5f * shape.size);
        break;
    case ColliderShape::Kind::Sphere:
        if (glm::length(local) > shape.size.x)
            nearest = glm::normalize(local) * shape.size.x;
        break;
    case ColliderShape::Kind::Capsule:
    case ColliderShape::Kind::Cylinder: {
        // Both as a capsule: the round ends matter little to how far a bullet passed.
        const float half = std::max(0.5f * shape.size.y - shape.size.x, 0.0f);
        const glm::vec3 spine(0.0f, std::clamp(local.y, -half, half), 0.0f);
        const glm::vec3 out = local - spine;
        nearest
            = glm::length(out) > shape.size.x ? spine + glm::normalize(out) * shape.size.x : local;
        break;
    }
    }
    return pose.position + pose.rotation * nearest;
}

// "Hit_Head" reads "head".
std::string partName(const HitZone& zone)
{
    std::string_view name = zone.behaviourClass().name();
    if (const size_t at = name.find('_'); at != std::string_view::npos)
        name.remove_prefix(at + 1);
    std::string part(name);
    for (char& c : part)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return part;
}

} // namespace

void ShotJudge::aim(Scene& scene, const LineOfFire& line)
{
    line_ = line;
    const glm::vec3 direction = glm::normalize(line.velocity);
    const float widest = std::cos(glm::radians(kAimedWithinDegrees));
    float best = widest;
    for (HitZone* zone : scene.findAllBehaviours<HitZone>()) {
        if (!canBeAimedAt(*zone))
            continue;
        const glm::vec3 toZone = zone->object().position() - line.from;
        const float length = glm::length(toZone);
        const float closeness = length > 0.0f ? glm::dot(toZone / length, direction) : -1.0f;
        if (closeness > best) {
            best = closeness;
            aimed_ = zone->RootObject;
        }
    }
    for (HitZone* zone : scene.findAllBehaviours<HitZone>())
        if (aimed_ && zone->RootObject == aimed_)
            zones_.push_back({Ref<HitZone>(zone), false});
}

void ShotJudge::flew(const glm::vec3& from, const glm::vec3& to)
{
    const glm::vec3 direction = glm::normalize(line_.velocity);
    const float start = glm::dot(from - line_.from, direction);
    const float end = glm::dot(to - line_.from, direction);
    for (AimedZone& aimed : zones_) {
        const HitZone* zone = aimed.zone.get();
        if (!zone || aimed.passed)
            continue;
        const float along = glm::dot(zone->object().position() - line_.from, direction);
        if (along > start && along <= end)
            measure(aimed);
    }
}

void ShotJudge::measure(AimedZone& aimed)
{
    const HitZone& zone = *aimed.zone;
    aimed.passed = true;
    const glm::vec3 direction = glm::normalize(line_.velocity);
    const float along = glm::dot(zone.object().position() - line_.from, direction);
    const float seconds = timeTo(along);
    const glm::vec3 passed = pointAt(seconds);
    const glm::vec3 off = passed - nearestPointOf(zone, passed);
    const Miss miss {glm::dot(off, line_.up), glm::dot(off, line_.right), along, seconds};
    if (!nearest_ || std::hypot(miss.up, miss.right) < std::hypot(nearest_->up, nearest_->right))
        nearest_ = miss;
}

Shot ShotJudge::judge(const RayHit* hit, float flightTime)
{
    Shot shot;
    // A flight that struck nothing has no range unless it passed the aimed character.
    if (hit) {
        shot.flightTime = flightTime;
        shot.drop = dropAfter(flightTime);
        shot.range = glm::distance(line_.from, hit->point);
    }
    const HitZone* zone = hit && hit->object ? hit->object->getBehaviour<HitZone>() : nullptr;
    if (zone)
        describeHit(*zone, shot);
    else
        measureMiss(shot);
    return shot;
}

void ShotJudge::describeHit(const HitZone& zone, Shot& shot) const
{
    const DamageManager* character = zone.damageManage.get();
    shot.struck
        = character && character->isBystander() ? Shot::Struck::Bystander : Shot::Struck::Target;
    shot.zone = partName(zone);
    shot.killed = character && character->hp < 1;
}

// The zones the flight did not pass (it struck something short of them) are measured where the
// bullet would have passed them; the nearest zone tells the miss, and its range, flight time
// and drop are the shot's.
void ShotJudge::measureMiss(Shot& shot)
{
    for (AimedZone& aimed : zones_)
        if (aimed.zone && !aimed.passed)
            measure(aimed);
    if (!nearest_)
        return;
    shot.aimed = true;
    shot.missUp = nearest_->up;
    shot.missRight = nearest_->right;
    shot.range = nearest_->range;
    shot.flightTime = nearest_->seconds;
    shot.drop = dropAfter(nearest_->seconds);
}

float ShotJudge::timeTo(float along) const
{
    // along(t) = speed t + a t^2 / 2, a the part of gravity along the line of fire.
    const float speed = glm::length(line_.velocity);
    const float a = -line_.gravity * line_.velocity.y / speed;
    if (std::abs(a) < 1e-6f * speed)
        return along / speed;
    const float root = std::sqrt(std::max(speed * speed + 2.0f * a * along, 0.0f));
    return (root - speed) / a;
}

glm::vec3 ShotJudge::pointAt(float seconds) const
{
    const glm::vec3 g(0.0f, -line_.gravity, 0.0f);
    return line_.from + line_.velocity * seconds + 0.5f * g * seconds * seconds;
}

float ShotJudge::dropAfter(float seconds) const
{
    return 0.5f * line_.gravity * seconds * seconds;
}
