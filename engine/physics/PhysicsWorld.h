#pragma once

#include "engine/physics/Contact.h"
#include "engine/physics/RayHit.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

class Collider;
class PhysicsBody;
class RagdollJoint;
class Scene;
class SceneObject;

// The physics of one scene: colliders, rigid bodies, character movers, ray casts. Made and
// owned by its Scene; stepped by the engine once per fixed step, after the behaviours'
// physics-step hooks. Gravity is 9.81 m/s² down (−Y).
//
// A step: the poses (and sizes) of colliders without a body, of kinematic bodies and of movers
// are copied from their objects; field changes, forces and impulses of bodies are applied;
// the simulation advances; dynamic bodies' poses are written to their objects (parents before
// children); contacts that began in the step are delivered (see PhysicsBody.h).
//
// A kinematic body only ever meets dynamic bodies and rays. While no dynamic body can reach it
// in the coming step, it is kept out of the simulation (its pose is still copied), so that a
// street of animated people costs the simulation nothing; rays meet it exactly all the same.
//
// The Bullet side of this class is in engine/backends/bullet/.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Engine only: advances the simulation by `seconds` of game time.
    void step(float seconds);

    // What a ray may hit: bullets fly past character movers' capsules, which only keep
    // characters apart, so that they meet the body parts inside.
    enum class RayTargets { All, NotMovers };

    // The closest hit of the ray from origin along direction (need not be unit length) within
    // maxDistance; false when it hits nothing. Every collider in the world counts, movers'
    // capsules included unless `targets` leaves them out; a ray starting inside a shape does not
    // hit that shape. Shapes are met
    // exactly, however far away: a 1 cm plate 500 m off is not missed. Shapes are where the last
    // step (or syncTransforms) put them.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
        RayHit& hit, RayTargets targets = RayTargets::All) const;

    // The first collider an upright capsule (radius, whole height) meets when its centre moves
    // from `from` to `to`: colliders without a body and movers only, skipping `ignore` and
    // everything below it. hit.distance is how far the centre travels to the touch.
    bool sweepCapsule(float radius, float height, const glm::vec3& from, const glm::vec3& to,
        const SceneObject* ignore, RayHit& hit) const;

    // Copies the poses of colliders without a body, kinematic bodies and movers from their
    // objects now; step() does it before every step. For a ray cast that must see objects moved
    // since the last step.
    void syncTransforms();

    // How many threads besides the caller share the sync of a crowd (thousands of colliders):
    // by default one a core beyond the caller's, at most three; 0 keeps it on the caller. The
    // world ends the same either way.
    void setSyncWorkers(int workers);

    // Physics behaviours only: joining and leaving the world, and what they ask of it.
    void add(Collider& collider);
    void remove(Collider& collider);
    // Re-reads one collider's pose from its object at once (a mover that has just moved).
    void syncPose(Collider& collider);
    void add(PhysicsBody& body);
    void remove(PhysicsBody& body);
    // A force, torque or impulse was given to the body for the next step.
    void notePush(PhysicsBody& body);
    glm::vec3 velocity(const PhysicsBody& body) const;
    void setVelocity(PhysicsBody& body, const glm::vec3& velocity);
    void add(RagdollJoint& joint);
    void remove(RagdollJoint& joint);
    bool connected(const RagdollJoint& joint) const;

private:
    struct Impl;
    // A contact waiting to be told to `object`'s behaviours; Contact.other is kept in `other`
    // until then, so that a touch with something destroyed meanwhile is dropped.
    struct Touch {
        Ref<SceneObject> object;
        Ref<SceneObject> other;
        Contact contact;
    };

    void deliverContacts();

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::vector<Touch> touches_;
};
