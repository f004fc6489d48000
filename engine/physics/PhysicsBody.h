#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <glm/vec3.hpp>

class Collider;

// A rigid body: the Collider on the same object (the first one, when there are several; never a
// CharacterMover) is moved by gravity, forces and contacts, and the physics writes its pose back
// to the object after every step. Without a collider it waits, doing nothing, until one comes;
// switched off, its collider is fixed scenery again. Setting the object's own position or
// rotation moves the body there, keeping its speed, and so does moving one of its parents: a
// body lying in a moving carriage, a child of it, goes along with it.
//
// Field changes take effect at the next physics step, as do forces and impulses; velocities are
// read and set at once. A body at rest falls asleep; a push, a new velocity, a kinematic body
// or a woken neighbour wakes it, a moved collider without a body does not.
//
// Contacts: when the body's collider starts touching another collider, the behaviours of both
// objects get onContact once, with `other` the other object, `point` on the other's surface and
// `normal` pointing from the other towards their own. A lasting touch is not told again until
// the two have parted. Fixed colliders and kinematic bodies touch only dynamic bodies.
class PhysicsBody : public Behaviour {
public:
    static constexpr const char* kClassName = "PhysicsBody";
    static void reflect(ClassBuilder<PhysicsBody>& c)
    {
        c.field("mass", &PhysicsBody::mass)
            .field("isKinematic", &PhysicsBody::isKinematic)
            .field("drag", &PhysicsBody::drag)
            .field("angularDrag", &PhysicsBody::angularDrag)
            .field("freezeRotation", &PhysicsBody::freezeRotation)
            .field("useGravity", &PhysicsBody::useGravity);
    }

    // Kilograms.
    float mass = 1.0f;
    // Follows its object's pose (an animated skeleton) instead of the physics: dynamic bodies
    // bounce off it, nothing moves it. Set false, it falls from where it is with the speed its
    // animation gave it.
    bool isKinematic = false;
    // Slowing per second: a speed is multiplied by exp(-drag) each second.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    // Contacts and torques no longer turn it.
    bool freezeRotation = false;
    bool useGravity = true;

    // A force in newtons, pushing through the centre of mass for the next step.
    void addForce(const glm::vec3& force);
    void addTorque(const glm::vec3& torque);
    // A change of momentum (newton seconds) at the next step.
    void addImpulse(const glm::vec3& impulse);
    // A blast at `position`: an impulse of force × (1 − distance / radius) along the direction
    // from the blast point lowered by upwardsModifier to the centre of mass, so a positive
    // modifier throws bodies upwards; nothing at radius or beyond.
    void addExplosionForce(
        float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f);

    // Metres per second.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);

    // Its collider's centre in the world: where forces act.
    glm::vec3 centerOfMass() const;

    PhysicsBody() = default;
    // A copy keeps the settings, not the motion or the pending pushes.
    PhysicsBody(const PhysicsBody& other);

protected:
    void onEnabled() override;
    void onStarted() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;

    // The collider it moves, set by the physics world while the body is in it.
    Collider* collider_ = nullptr;
    // What waits for the next step; taken by the physics world.
    glm::vec3 force_ {0.0f};
    glm::vec3 torque_ {0.0f};
    glm::vec3 impulse_ {0.0f};
    // Whether the physics world has it among the bodies pushed since its last step.
    bool pushPending_ = false;
    // The velocities while it is out of the world, given to it when it enters.
    glm::vec3 velocity_ {0.0f};
    glm::vec3 angularVelocity_ {0.0f};
};
