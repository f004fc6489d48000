#pragma once

// The Bullet side of PhysicsWorld, private to the engine's physics.

#include "engine/backends/bullet/SweepGrid.h"
#include "engine/core/WorkerPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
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

// What is left of a proxy's sync after the part it does on its own: nothing, refreshing its
// bounds in the broadphase, or the whole sync (a new shape, new settings, a dynamic body).
enum class SyncFollowUp : unsigned char { None, Bounds, Whole };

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
    // The radius of a sphere about the shape's centre that holds the whole shape.
    float reach = 0.0f;
    // A kinematic body kept out of Bullet's world while no dynamic body can meet it (see
    // Impl::park): it costs the broadphase nothing, and rays meet it through its figure's bounds.
    bool parked = false;
    // While `unwritten`, a parked body's transforms are not given to Bullet, which does not
    // read them: its pose is in `pose` and the transform of the step before in `previous`.
    // Impl::write gives Bullet both, the very transforms each step would have given it, for
    // whatever reads them (a ray near its figure, its speed, its return to the world).
    bool unwritten = false;
    btTransform previous;
    // Whether it may be parked, as worked out at Impl::bonds; and its object's root, as at the
    // scene's count of changes `rootAt`.
    bool mayPark = false;
    uint64_t mayParkAt = 0;
    SceneObject* root = nullptr;
    uint64_t rootAt = 0;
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

// The parked bodies under one root object (a figure, or a car with its passengers), and the
// box that holds them all as the last sync put them: a ray that misses the box misses them.
struct ParkedFigure {
    SceneObject* root = nullptr;
    btVector3 min;
    btVector3 max;
    // Into Impl::parked.
    size_t begin = 0;
    size_t end = 0;
};

struct PhysicsWorld::Impl {
    explicit Impl(const Scene& scene);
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

    // A step. `stepping`: the sync that a step begins with, not one asked for between steps.
    void syncAll(bool stepping, float seconds);
    void sync(PhysicsProxy& proxy, bool stepping);
    // The parts of a sync that touch only the proxy, safe to run for many proxies at once;
    // `parkedMoved` is set when a parked body moved.
    SyncFollowUp syncOwn(PhysicsProxy& proxy, bool stepping, bool& parkedMoved);
    SyncFollowUp follow(
        PhysicsProxy& proxy, bool stepping, const ColliderShape& shape, bool& parkedMoved);
    SyncFollowUp placeOwn(PhysicsProxy& proxy, const ColliderPose& pose, bool& parkedMoved);
    WorkerPool& workers();
    void refreshBounds(PhysicsProxy& proxy);
    void fileForSweeps(PhysicsProxy& proxy);
    void remember(PhysicsProxy& proxy);
    void write(PhysicsProxy& proxy);
    void applyPushes();
    void applyPushes(PhysicsProxy& proxy);
    void writeBack();
    void collectContacts(std::vector<Touch>& touches);

    // Parking living figures. A kinematic body only ever meets dynamic bodies (and rays), so
    // while no dynamic body is within reach of it, it needs no place in Bullet's world.
    bool parkable(PhysicsProxy& proxy);
    bool parkableNow(const PhysicsProxy& proxy) const;
    void park(PhysicsProxy& proxy);
    void unpark(PhysicsProxy& proxy);
    std::pair<btVector3, btVector3> reachOfDynamic(const PhysicsProxy& proxy, float seconds) const;
    void updateParking(const std::vector<std::pair<btVector3, btVector3>>& dynamicBounds);
    void groupParked();
    glm::vec3 parkedVelocity(const PhysicsProxy& proxy) const;

    // Joints.
    void connectWaiting();
    void connect(PhysicsJoint& joint);
    void disconnect(PhysicsJoint& joint);
    void disconnectJointsOf(PhysicsProxy& proxy);
    void removeJoint(PhysicsJoint& joint);

    // Queries (BulletPhysicsQueries.cpp).
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
        RayHit& hit, bool withMovers);
    bool sweepCapsule(float radius, float height, const glm::vec3& from, const glm::vec3& to,
        const SceneObject* ignore, RayHit& hit) const;

    const Scene& scene;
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
    // Whether a joint may be waiting for its bodies: one was added or let go since every joint
    // last held its bodies.
    bool jointsWaiting = false;
    // Counts the changes to bodies' kinds and joints, which decide what may be parked; and its
    // value at the last parking pass that found no dynamic body, 0 when the last one found some.
    uint64_t bonds = 1;
    uint64_t parkingSettledAt = 0;
    // The bodies given forces, torques or impulses since the last step.
    std::vector<Ref<PhysicsBody>> pushed;
    // The parked bodies, figure by figure, and their figures' bounds; stale once a parked body
    // moved, joined or left since they were grouped.
    std::vector<PhysicsProxy*> parked;
    std::vector<ParkedFigure> parkedFigures;
    bool parkedStale = false;
    // The length of the last step, which a parked body's speed is measured over.
    float lastStep = 0.0f;
    // The fixed shapes and movers' capsules, for movers' sweeps.
    SweepGrid sweepGrid;
    // Made for the first crowd large enough to share its sync, with syncWorkers threads (-1: as
    // many as the machine offers); and each proxy's follow-up.
    int syncWorkers = -1;
    std::unique_ptr<WorkerPool> pool;
    std::vector<SyncFollowUp> followUps;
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
