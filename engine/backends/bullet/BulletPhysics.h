#pragma once

// The Bullet side of PhysicsWorld, private to the engine's physics.

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <utility>
#include <vector>

// Bullet collision filter bits. Fixed things (colliders without a body, kinematic bodies) meet
// only dynamic bodies, so an animated skeleton makes no pairs with itself or with the scenery;
// movers make no pairs at all: they sweep, and queries find them by their group.
enum PhysicsGroup : int {
    kStaticGroup = 1,
    kKinematicGroup = 2,
    kDynamicGroup = 4,
    kMoverGroup = 8,
};

// A PhysicsBody's fields as last given to Bullet.
struct BodySettings {
    float mass = 1.0f;
    bool kinematic = false;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool freezeRotation = false;
    bool useGravity = true;

    static BodySettings of(const PhysicsBody& body);
    bool operator==(const BodySettings&) const = default;
};

struct PhysicsJoint;

// The world's record of one collider in it: a static collision object, a rigid body (when a
// PhysicsBody moves it) or a mover's capsule.
struct PhysicsProxy {
    Collider* collider = nullptr;
    PhysicsBody* body = nullptr;
    bool mover = false;
    int group = kStaticGroup;
    // As built, and where it was last put or read back.
    ColliderShape shape;
    ColliderPose pose;
    // A dynamic body's object's world pose as last written: anything else was set by the game,
    // on the object or on what it rides (a carriage it lies in), and the body is moved there.
    glm::vec3 writtenPosition {0.0f};
    glm::quat writtenRotation {1.0f, 0.0f, 0.0f, 0.0f};
    BodySettings settings;
    // The joints whose constraints hold this body.
    std::vector<PhysicsJoint*> constraints;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;
    // In Impl::proxies.
    size_t index = 0;

    btRigidBody* rigid() const { return body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
};

// One RagdollJoint's constraint, and its frames in each object's space (position and rotation,
// no scale), fixed when first made and kept across kinematic switches and rebuilt bodies.
struct PhysicsJoint {
    RagdollJoint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    bool framed = false;
    btTransform inParentObject;
    btTransform inPartObject;
    // The two bodies its constraint holds, while it has one.
    PhysicsProxy* parent = nullptr;
    PhysicsProxy* part = nullptr;
    // In Impl::joints.
    size_t index = 0;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Joining and leaving.
    void add(Collider& collider);
    void remove(Collider& collider);
    void attachBody(PhysicsBody& body);
    void setBody(PhysicsProxy& proxy, PhysicsBody* body);
    void build(PhysicsProxy& proxy);
    void destroyObject(PhysicsProxy& proxy);
    void applySettings(PhysicsProxy& proxy);
    void reshape(PhysicsProxy& proxy, const ColliderShape& shape);
    void forgetTouches(const Collider& collider);

    // A step.
    void sync(PhysicsProxy& proxy);
    void remember(PhysicsProxy& proxy);
    void place(PhysicsProxy& proxy, const ColliderPose& pose);
    void applyPushes(PhysicsProxy& proxy);
    void writeBack();
    void collectContacts(std::vector<Touch>& touches);

    // Joints.
    void connect(PhysicsJoint& joint);
    void disconnect(PhysicsJoint& joint);
    void disconnectJointsOf(PhysicsProxy& proxy);
    void removeJoint(PhysicsJoint& joint);

    // Queries (BulletPhysicsQueries.cpp).
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
        RayHit& hit, bool withMovers);
    bool sweepCapsule(float radius, float height, const glm::vec3& from, const glm::vec3& to,
        const SceneObject* ignore, RayHit& hit) const;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher {&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world {&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<PhysicsProxy>> proxies;
    // In the order they were added; a removed one leaves an empty slot, and the list closes up
    // once half of it is empty, so that removing a figure's joints costs what the figure has.
    std::vector<std::unique_ptr<PhysicsJoint>> joints;
    size_t emptyJoints = 0;
    // Pairs of colliders touching after the last step, each pair in address order, sorted.
    std::vector<std::pair<const Collider*, const Collider*>> touching;
};

inline btVector3 toBt(const glm::vec3& v)
{
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q)
{
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q)
{
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform toBt(const ColliderPose& p)
{
    return btTransform(toBt(p.rotation), toBt(p.position));
}

inline const PhysicsProxy* proxyOf(const btCollisionObject* object)
{
    return static_cast<const PhysicsProxy*>(object->getUserPointer());
}
