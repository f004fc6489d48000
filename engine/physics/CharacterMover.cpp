#include "engine/physics/CharacterMover.h"

#include "engine/core/GameTime.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr glm::vec3 kUp {0.0f, 1.0f, 0.0f};
constexpr float kGravity = 9.81f;
// The gap kept between the capsule and what it stops at, so the next sweep does not start in it.
constexpr float kSkin = 0.01f;
// How far below the feet ground still counts as stood on (and is stepped down to).
constexpr float kGroundProbe = 0.05f;
constexpr int kSlides = 4;
// How far past a step's edge its top is looked for.
constexpr float kLedgeInset = 0.02f;
constexpr float kTiny = 1e-5f;

// The part of `rotation` about the world's up axis; none for an object turned upside down
// about a level axis, which has no heading left.
glm::quat headingOf(const glm::quat& rotation)
{
    const glm::quat twist(rotation.w, 0.0f, rotation.y, 0.0f);
    const float length = glm::length(twist);
    return length < kTiny ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : twist / length;
}

} // namespace

ColliderShape CharacterMover::shape() const
{
    return scaled(ColliderShape::Kind::Capsule, glm::vec3(radius, height, radius));
}

ColliderPose CharacterMover::placement(const ColliderShape& s) const
{
    // The centre turns with the heading only: a pitched character (a killer aiming up) keeps
    // his capsule where his feet are, instead of lowering it into the ground, which lifted him.
    return {object().position() + headingOf(object().rotation()) * s.offset,
        glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
}

void CharacterMover::onEnabled()
{
    if (colliderEnabled_)
        Collider::onEnabled();
}

void CharacterMover::onDisabled()
{
    Collider::onDisabled();
}

void CharacterMover::setColliderEnabled(bool enabled)
{
    if (colliderEnabled_ == enabled)
        return;
    colliderEnabled_ = enabled;
    if (!isActiveAndEnabled())
        return;
    if (enabled)
        Collider::onEnabled();
    else
        Collider::onDisabled();
}

bool CharacterMover::walkable(const glm::vec3& normal) const
{
    return normal.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - kTiny;
}

bool CharacterMover::sweep(const glm::vec3& from, const glm::vec3& motion, Met& met)
{
    RayHit hit;
    if (!scene().physics().sweepCapsule(
            sweptShape_.size.x, sweptShape_.size.y, from, from + motion, &object(), hit))
        return false;
    met = {hit.collider, hit.object, hit.point, hit.normal, hit.distance};
    if (std::none_of(
            met_.begin(), met_.end(), [&](const Met& m) { return m.collider == met.collider; }))
        met_.push_back(met);
    return true;
}

// Moves along `motion`, stopping short of what it meets and going on along its surface. With
// flattenWalls, what is too steep to walk is taken as an upright wall, so that pushing against
// it never lifts the capsule.
void CharacterMover::slide(glm::vec3& centre, glm::vec3 motion, bool flattenWalls)
{
    const glm::vec3 wanted = motion;
    for (int i = 0; i < kSlides && glm::length(motion) > kTiny; ++i) {
        const float length = glm::length(motion);
        const glm::vec3 direction = motion / length;
        Met met {};
        if (!sweep(centre, motion, met)) {
            centre += motion;
            return;
        }
        // Keeps kSkin off the surface along its normal, however slanting the approach.
        const float approach = std::max(-glm::dot(direction, met.normal), 0.1f);
        const float moved = std::clamp(met.distance - kSkin / approach, 0.0f, length);
        centre += direction * moved;
        glm::vec3 normal = met.normal;
        if (flattenWalls && !walkable(normal)) {
            normal.y = 0.0f;
            if (glm::length(normal) < kTiny)
                return;
            normal = glm::normalize(normal);
        }
        const glm::vec3 rest = direction * (length - moved);
        motion = rest - normal * glm::dot(rest, normal);
        // Never turned back against the wanted way: that is how corners make a capsule shake.
        if (glm::dot(motion, wanted) <= 0.0f)
            return;
    }
}

void CharacterMover::descend(glm::vec3& centre, float distance)
{
    Met met {};
    const float reach = distance + kGroundProbe;
    if (!sweep(centre, -kUp * reach, met)) {
        centre.y -= distance;
        return;
    }
    const float moved
        = std::clamp(met.distance - kSkin / std::max(met.normal.y, 0.1f), 0.0f, reach);
    centre.y -= moved;
    if (walkable(met.normal) || onLedge(met)) {
        grounded_ = true;
        return;
    }
    landedOnSteep_ = true;
    // Too steep to stand on: the rest of the way down goes along it.
    const glm::vec3 down = -kUp * std::max(distance - moved, 0.0f);
    slide(centre, down - met.normal * glm::dot(down, met.normal), false);
}

// Whether a steep touch is the rounded bottom resting on the edge of a step, not on a slope:
// the edge is no higher than a step above the feet, and just past it the top is walkable.
bool CharacterMover::onLedge(const Met& met) const
{
    glm::vec3 outwards(met.normal.x, 0.0f, met.normal.z);
    if (met.point.y > feet_ + stepOffset || glm::length(outwards) < kTiny)
        return false;
    outwards = glm::normalize(outwards);
    RayHit top;
    const glm::vec3 above = met.point - outwards * kLedgeInset + kUp * kLedgeInset * 2.5f;
    return scene().physics().raycast(above, -kUp, kLedgeInset * 5.0f, top) && walkable(top.normal);
}

glm::vec3 CharacterMover::travel(glm::vec3 centre, const glm::vec3& displacement, bool stepUp)
{
    const glm::vec3 across(displacement.x, 0.0f, displacement.z);
    const float rise = std::max(displacement.y, 0.0f);
    const float fall = std::max(-displacement.y, 0.0f);
    // Up a step's height first, across, then down again: that is how it climbs steps.
    const float lift = stepUp && glm::length(across) > kTiny ? std::max(stepOffset, 0.0f) : 0.0f;
    const float before = centre.y;
    slide(centre, kUp * (lift + rise), false);
    const float lifted = std::max(centre.y - before - rise, 0.0f);
    slide(centre, across, true);
    descend(centre, lifted + fall);
    return centre;
}

bool CharacterMover::move(const glm::vec3& displacement)
{
    sweptShape_ = shape();
    const glm::vec3 start = placement(sweptShape_).position;
    feet_ = start.y - sweptShape_.size.y * 0.5f;
    met_.clear();
    grounded_ = false;
    landedOnSteep_ = false;
    glm::vec3 end = travel(start, displacement, true);
    if (landedOnSteep_ && glm::length(glm::vec3(displacement.x, 0.0f, displacement.z)) > kTiny) {
        // The step up put it on ground too steep to walk: a slope is not climbed a step at a time.
        met_.clear();
        grounded_ = false;
        landedOnSteep_ = false;
        end = travel(start, displacement, false);
    }
    object().setPosition(object().position() + (end - start));
    scene().physics().syncPose(*this);
    const bool metAny = !met_.empty();
    report(displacement);
    return metAny;
}

bool CharacterMover::simpleMove(const glm::vec3& velocity)
{
    const float dt = scene().time().deltaTime();
    if (grounded_)
        verticalSpeed_ = 0.0f;
    verticalSpeed_ -= kGravity * dt;
    move(glm::vec3(velocity.x * dt, verticalSpeed_ * dt, velocity.z * dt));
    if (grounded_)
        verticalSpeed_ = 0.0f;
    return grounded_;
}

void CharacterMover::report(const glm::vec3& displacement)
{
    const float length = glm::length(displacement);
    const glm::vec3 direction = length > kTiny ? displacement / length : glm::vec3(0.0f);
    // A copy: a contact hook may move this mover again.
    const std::vector<Met> met = met_;
    for (const Met& m : met)
        if (!m.object->destroyed())
            Collider::sendContact(object(), Contact {m.object, m.point, m.normal, direction});
}
