/*
 * Connects a body to its scene's physics world. Pushes add up in the body's own fields and are
 * announced with notePush, to wait for the next step, while velocities are read from and written
 * to the world directly. Enabling and disabling the behaviour add it to that world and remove it.
 */
#include "engine/physics/PhysicsBody.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <glm/geometric.hpp>

// A new setting must be listed here too, or copies get its default. The collider pointer and
// pending pushes are left at their initialisers.
PhysicsBody::PhysicsBody(const PhysicsBody& other)
    : Behaviour(other)
    , mass(other.mass)
    , isKinematic(other.isKinematic)
    , drag(other.drag)
    , angularDrag(other.angularDrag)
    , freezeRotation(other.freezeRotation)
    , useGravity(other.useGravity)
{ }

void PhysicsBody::addForce(const glm::vec3& force)
{
    force_ += force;
    scene().physics().notePush(*this);
}

void PhysicsBody::addTorque(const glm::vec3& torque)
{
    torque_ += torque;
    scene().physics().notePush(*this);
}

void PhysicsBody::addImpulse(const glm::vec3& impulse)
{
    impulse_ += impulse;
    scene().physics().notePush(*this);
}

void PhysicsBody::addExplosionForce(
    float force, const glm::vec3& position, float radius, float upwardsModifier)
{
    const glm::vec3 centre = centerOfMass();
    const float distance = glm::length(centre - position);
    if (radius <= 0.0f || distance >= radius)
        return;
    // The modifier lowers the blast point for the direction only; the falloff below keeps the true
    // distance.
    const glm::vec3 away = centre - (position - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(away);
    // A body right at the blast point is thrown straight up.
    const glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    // With force 100, radius 10 and distance 4 the impulse is 100 × (1 − 0.4) = 60.
    addImpulse(direction * force * (1.0f - distance / radius));
}

glm::vec3 PhysicsBody::velocity() const
{
    return scene().physics().velocity(*this);
}

void PhysicsBody::setVelocity(const glm::vec3& velocity)
{
    scene().physics().setVelocity(*this, velocity);
}

glm::vec3 PhysicsBody::centerOfMass() const
{
    // Until the world has set a collider, the object's origin stands in.
    return collider_ ? collider_->placement(collider_->shape()).position : object().position();
}

void PhysicsBody::onEnabled()
{
    scene().physics().add(*this);
}

void PhysicsBody::onStarted()
{
    // By the first frame every behaviour the object was built with is there.
    if (!object().getBehaviour<Collider>())
        engine().log().write(
            "PhysicsBody: \"" + object().name() + "\" has no collider; the body does nothing");
}

void PhysicsBody::onDisabled()
{
    scene().physics().remove(*this);
}
