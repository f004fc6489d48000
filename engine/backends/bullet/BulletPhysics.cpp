#include "engine/backends/bullet/BulletPhysics.h"

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RagdollJoint.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace {

constexpr float kGravity = 9.81f;
// Closer than this, two shapes touch.
constexpr float kTouching = 0.01f;
// Smaller sizes are taken as this, so a zero scale still makes a shape Bullet can use.
constexpr float kMinSize = 0.001f;
// How close (metres, beyond what a dynamic body travels in the step) a dynamic body comes to a
// parked body before that body joins the world: well past Bullet's contact margins.
constexpr float kParkingMargin = 0.5f;
// From this many colliders a sync is shared among worker threads (a crowd's body parts), in
// chunks of kSyncChunk; a stage's few hundred are quicker on one thread than handed out.
constexpr size_t kSharedSync = 2048;
constexpr size_t kSyncChunk = 512;
constexpr int kMostWorkers = 3;

int maskOf(int group)
{
    switch (group) {
    case kDynamicGroup:
        return kStaticGroup | kKinematicGroup | kDynamicGroup;
    case kMoverGroup:
        return 0;
    default:
        return kDynamicGroup;
    }
}

std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s)
{
    const glm::vec3 size = glm::max(s.size, glm::vec3(kMinSize));
    switch (s.kind) {
    case ColliderShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(size.x);
    case ColliderShape::Kind::Capsule:
        return std::make_unique<btCapsuleShape>(size.x, std::max(size.y - 2.0f * size.x, 0.0f));
    case ColliderShape::Kind::Cylinder:
        return std::make_unique<btCylinderShape>(btVector3(size.x, size.y * 0.5f, size.x));
    case ColliderShape::Kind::Box:
        break;
    }
    return std::make_unique<btBoxShape>(toBt(size * 0.5f));
}

float reachOf(const ColliderShape& s)
{
    const glm::vec3 size = glm::max(s.size, glm::vec3(kMinSize));
    switch (s.kind) {
    case ColliderShape::Kind::Sphere:
        return size.x;
    case ColliderShape::Kind::Capsule:
        return std::max(size.x, size.y * 0.5f);
    case ColliderShape::Kind::Cylinder:
        return std::hypot(size.x, size.y * 0.5f);
    case ColliderShape::Kind::Box:
        break;
    }
    return glm::length(size * 0.5f);
}

bool sphereMeetsBox(
    const glm::vec3& centre, float radius, const btVector3& min, const btVector3& max)
{
    const glm::vec3 nearest = glm::clamp(centre, toGlm(min), toGlm(max));
    const glm::vec3 gap = centre - nearest;
    return glm::dot(gap, gap) <= radius * radius;
}

// The smallest extent of a shape, which decides how fast it may go before it needs continuous
// collision to not pass through things.
float thickness(const ColliderShape& s)
{
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        return std::min({s.size.x, s.size.y, s.size.z});
    case ColliderShape::Kind::Cylinder:
        return std::min(2.0f * s.size.x, s.size.y);
    default:
        return 2.0f * s.size.x;
    }
}

// Bullet's damping is the fraction of speed lost per second.
float damping(float drag)
{
    return drag > 0.0f ? 1.0f - std::exp(-drag) : 0.0f;
}

// A sync of a crowd waits on memory, not on its sums: each proxy's collider, body and object lie
// apart on the heap. Asking for them a few proxies ahead keeps several loads under way; the
// proxy itself first, then what it points to once it is in.
void prefetchAhead(const std::vector<std::unique_ptr<PhysicsProxy>>& proxies, size_t i, size_t end)
{
    constexpr size_t kProxyAhead = 12;
    constexpr size_t kPartsAhead = 6;
    constexpr size_t kObjectAhead = 3;
    constexpr int kLine = 64;
    if (i + kProxyAhead < end)
        __builtin_prefetch(proxies[i + kProxyAhead].get());
    if (i + kPartsAhead < end) {
        const PhysicsProxy& p = *proxies[i + kPartsAhead];
        __builtin_prefetch(p.collider);
        __builtin_prefetch(reinterpret_cast<const char*>(p.collider) + kLine);
        if (p.body) {
            __builtin_prefetch(p.body);
            __builtin_prefetch(reinterpret_cast<const char*>(p.body) + kLine);
        }
    }
    if (i + kObjectAhead < end)
        __builtin_prefetch(&proxies[i + kObjectAhead]->collider->object());
}

int depthOf(const SceneObject& object)
{
    int depth = 0;
    for (const SceneObject* o = object.parent(); o; o = o->parent())
        ++depth;
    return depth;
}

btMatrix3x3 basisAlong(const glm::vec3& axis, int column)
{
    const btVector3 a = toBt(glm::normalize(axis));
    btVector3 b, c;
    btPlaneSpace1(a, b, c);
    // Columns in the order the constraint reads them: its main axis first for a cone (x), last
    // for a hinge (z), always right-handed.
    btMatrix3x3 m;
    if (column == 0)
        m.setValue(a.x(), b.x(), c.x(), a.y(), b.y(), c.y(), a.z(), b.z(), c.z());
    else
        m.setValue(b.x(), c.x(), a.x(), b.y(), c.y(), a.y(), b.z(), c.z(), a.z());
    return m;
}

} // namespace

BodySettings BodySettings::of(const PhysicsBody& body)
{
    return {body.mass, body.isKinematic, body.drag, body.angularDrag, body.freezeRotation,
        body.useGravity};
}

PhysicsWorld::Impl::Impl(const Scene& scene)
    : scene(scene)
{
    world.setGravity(btVector3(0.0f, -kGravity, 0.0f));
    // Only moving things have their bounds worked out every step; fixed ones are refreshed when
    // their objects move.
    world.setForceUpdateAllAabbs(false);
    // Twice Bullet's default: a ragdoll's joints then part by millimetres, not centimetres, for
    // about a third more time a step.
    world.getSolverInfo().m_numIterations = 20;
}

PhysicsWorld::Impl::~Impl()
{
    // The scene's colliders have all left by now (their objects go first); this is for what
    // Bullet itself must not outlive.
    for (auto& joint : joints)
        if (joint)
            disconnect(*joint);
    for (auto& proxy : proxies)
        destroyObject(*proxy);
}

// --- Joining and leaving -------------------------------------------------------------------

void PhysicsWorld::Impl::add(Collider& collider)
{
    assert(!collider.proxy_ && "a collider joins the physics world once");
    auto owned = std::make_unique<PhysicsProxy>();
    PhysicsProxy& proxy = *owned;
    proxy.collider = &collider;
    proxy.mover = dynamic_cast<const CharacterMover*>(&collider) != nullptr;
    proxy.group = proxy.mover ? kMoverGroup : kStaticGroup;
    proxy.shape = collider.shape();
    proxy.reach = reachOf(proxy.shape);
    proxy.pose = collider.placement(proxy.shape);
    proxy.btShape = makeShape(proxy.shape);
    proxy.index = proxies.size();
    proxies.push_back(std::move(owned));
    collider.proxy_ = &proxy;
    build(proxy);
    if (!proxy.mover)
        if (PhysicsBody* body = collider.object().getBehaviour<PhysicsBody>();
            body && body->isActiveAndEnabled())
            attachBody(*body);
}

void PhysicsWorld::Impl::remove(Collider& collider)
{
    PhysicsProxy* proxy = collider.proxy_;
    if (!proxy)
        return;
    PhysicsBody* body = proxy->body;
    destroyObject(*proxy);
    if (body)
        body->collider_ = nullptr;
    forgetTouches(collider);
    collider.proxy_ = nullptr;
    const size_t index = proxy->index;
    std::swap(proxies[index], proxies.back());
    proxies[index]->index = index;
    proxies.pop_back();
    // Another collider on the object may carry the body on.
    if (body && body->isActiveAndEnabled())
        attachBody(*body);
}

// Gives the body the first free collider of its object, if it has none.
void PhysicsWorld::Impl::attachBody(PhysicsBody& body)
{
    if (body.collider_)
        return;
    SceneObject& object = body.object();
    for (size_t i = 0; i < object.behaviourCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(&object.behaviour(i));
        if (collider && collider->proxy_ && !collider->proxy_->mover && !collider->proxy_->body) {
            setBody(*collider->proxy_, &body);
            return;
        }
    }
}

void PhysicsWorld::Impl::setBody(PhysicsProxy& proxy, PhysicsBody* body)
{
    PhysicsBody* old = proxy.body;
    glm::vec3 velocity {0.0f}, spin {0.0f};
    if (old) {
        velocity = toGlm(proxy.rigid()->getLinearVelocity());
        spin = toGlm(proxy.rigid()->getAngularVelocity());
    }
    destroyObject(proxy);
    if (old) {
        old->collider_ = nullptr;
        old->velocity_ = velocity;
        old->angularVelocity_ = spin;
    }
    proxy.body = body;
    proxy.group = body ? kDynamicGroup : kStaticGroup;
    if (body)
        body->collider_ = proxy.collider;
    proxy.pose = proxy.collider->placement(proxy.shape);
    build(proxy);
}

void PhysicsWorld::Impl::build(PhysicsProxy& proxy)
{
    const btTransform transform = toBt(proxy.pose);
    if (!proxy.body) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(proxy.btShape.get());
        object->setWorldTransform(transform);
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        object->setUserPointer(&proxy);
        world.addCollisionObject(object.get(), proxy.group, maskOf(proxy.group));
        // Fixed things sleep: the world leaves their bounds alone until they are moved.
        object->forceActivationState(ISLAND_SLEEPING);
        proxy.object = std::move(object);
        fileForSweeps(proxy);
        return;
    }
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, proxy.btShape.get());
    info.m_startWorldTransform = transform;
    info.m_friction = 0.6f;
    auto rigid = std::make_unique<btRigidBody>(info);
    rigid->setUserPointer(&proxy);
    rigid->setLinearVelocity(toBt(proxy.body->velocity_));
    rigid->setAngularVelocity(toBt(proxy.body->angularVelocity_));
    proxy.object = std::move(rigid);
    remember(proxy);
    applySettings(proxy);
}

void PhysicsWorld::Impl::destroyObject(PhysicsProxy& proxy)
{
    if (!proxy.object)
        return;
    ++bonds;
    proxy.unwritten = false;
    if (btRigidBody* rigid = proxy.rigid()) {
        disconnectJointsOf(proxy);
        if (proxy.parked) {
            proxy.parked = false;
            parkedStale = true;
        } else {
            world.removeRigidBody(rigid);
        }
    } else {
        world.removeCollisionObject(proxy.object.get());
        sweepGrid.unfile(proxy);
    }
    proxy.object.reset();
}

// Gives Bullet the body's fields. The body leaves the world and comes back, so that it is filed
// as what it now is (kinematic or dynamic); its joints hold it throughout. A kinematic body comes
// back parked, until the next sync finds something near it.
void PhysicsWorld::Impl::applySettings(PhysicsProxy& proxy)
{
    btRigidBody& rigid = *proxy.rigid();
    const BodySettings s = BodySettings::of(*proxy.body);
    ++bonds;
    if (proxy.parked) {
        // The speed the world would have measured over the last step, had it been in it: a
        // ragdoll switched on falls on with its animation's speed.
        write(proxy);
        rigid.saveKinematicState(lastStep);
        proxy.parked = false;
        parkedStale = true;
    } else if (rigid.isInWorld()) {
        world.removeRigidBody(&rigid);
    }
    const int flags = rigid.getCollisionFlags()
        & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (s.kinematic) {
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.forceActivationState(DISABLE_DEACTIVATION);
        proxy.group = kKinematicGroup;
        // What it was doing as a dynamic body is no longer its to do.
        rigid.clearForces();
    } else {
        const float mass = std::max(s.mass, kMinSize);
        btVector3 inertia;
        proxy.btShape->calculateLocalInertia(mass, inertia);
        rigid.setMassProps(mass, inertia);
        rigid.setCollisionFlags(flags);
        rigid.forceActivationState(ACTIVE_TAG);
        rigid.setDeactivationTime(0.0f);
        proxy.group = kDynamicGroup;
        const float t = thickness(proxy.shape);
        rigid.setCcdMotionThreshold(t * 0.5f);
        rigid.setCcdSweptSphereRadius(t * 0.4f);
    }
    rigid.updateInertiaTensor();
    rigid.setDamping(damping(s.drag), damping(s.angularDrag));
    rigid.setAngularFactor(s.freezeRotation ? 0.0f : 1.0f);
    if (s.useGravity) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    if (s.freezeRotation)
        rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    proxy.settings = s;
    if (s.kinematic) {
        proxy.object->setIslandTag(-1);
        proxy.parked = true;
        parkedStale = true;
        return;
    }
    world.addRigidBody(&rigid, proxy.group, maskOf(proxy.group));
}

void PhysicsWorld::Impl::reshape(PhysicsProxy& proxy, const ColliderShape& shape)
{
    // The shape goes with its object: a pair's cached collision algorithm was made for the old
    // kind of shape.
    PhysicsBody* body = proxy.body;
    glm::vec3 velocity {0.0f}, spin {0.0f};
    if (body) {
        velocity = toGlm(proxy.rigid()->getLinearVelocity());
        spin = toGlm(proxy.rigid()->getAngularVelocity());
    }
    destroyObject(proxy);
    proxy.shape = shape;
    proxy.btShape = makeShape(shape);
    proxy.reach = reachOf(shape);
    proxy.pose = proxy.collider->placement(shape);
    if (body) {
        body->velocity_ = velocity;
        body->angularVelocity_ = spin;
    }
    build(proxy);
}

void PhysicsWorld::Impl::forgetTouches(const Collider& collider)
{
    std::erase_if(touching,
        [&](const auto& pair) { return pair.first == &collider || pair.second == &collider; });
}

// --- A step -------------------------------------------------------------------------------

void PhysicsWorld::Impl::sync(PhysicsProxy& proxy, bool stepping)
{
    const ColliderShape shape = proxy.collider->shape();
    if (!(shape == proxy.shape))
        reshape(proxy, shape);
    if (proxy.body && !(BodySettings::of(*proxy.body) == proxy.settings))
        applySettings(proxy);
    if (!proxy.body || proxy.settings.kinematic) {
        bool parkedMoved = false;
        if (follow(proxy, stepping, shape, parkedMoved) == SyncFollowUp::Bounds)
            refreshBounds(proxy);
        parkedStale = parkedStale || parkedMoved;
        return;
    }
    const SceneObject& object = proxy.collider->object();
    if (object.position() == proxy.writtenPosition && object.rotation() == proxy.writtenRotation)
        return;
    // The game moved a dynamic body's object: the body goes there, keeping its speed.
    btRigidBody& rigid = *proxy.rigid();
    proxy.pose = proxy.collider->placement(shape);
    const btTransform transform = toBt(proxy.pose);
    rigid.setWorldTransform(transform);
    rigid.setInterpolationWorldTransform(transform);
    rigid.activate(true);
    world.updateSingleAabb(&rigid);
    remember(proxy);
}

// The common case of a sync, which touches nothing but the proxy and its own Bullet object, so
// that many run at once: a fixed shape (or a kinematic body) following its object, its shape
// and settings unchanged. Anything else is left to sync(), in the world's order.
SyncFollowUp PhysicsWorld::Impl::syncOwn(PhysicsProxy& proxy, bool stepping, bool& parkedMoved)
{
    const ColliderShape shape = proxy.collider->shape();
    if (!(shape == proxy.shape))
        return SyncFollowUp::Whole;
    if (proxy.body
        && (!proxy.settings.kinematic || !(BodySettings::of(*proxy.body) == proxy.settings)))
        return SyncFollowUp::Whole;
    return follow(proxy, stepping, shape, parkedMoved);
}

// A fixed shape or kinematic body goes where its object now puts it. What Bullet does for the
// kinematic bodies in its world at each step is done for the parked ones too: the pose before
// this one is what the body's speed is measured from.
SyncFollowUp PhysicsWorld::Impl::follow(
    PhysicsProxy& proxy, bool stepping, const ColliderShape& shape, bool& parkedMoved)
{
    if (proxy.parked && stepping) {
        proxy.previous = proxy.unwritten ? toBt(proxy.pose) : proxy.object->getWorldTransform();
        proxy.unwritten = true;
    }
    return placeOwn(proxy, proxy.collider->placement(shape), parkedMoved);
}

// Read back from the object, not taken from the body: the same sums over the same hierarchy
// give the same bits at the next step unless something in it moved.
void PhysicsWorld::Impl::remember(PhysicsProxy& proxy)
{
    const SceneObject& object = proxy.collider->object();
    proxy.writtenPosition = object.position();
    proxy.writtenRotation = object.rotation();
}

// Kinematic bodies are awake, and the world refreshes their bounds itself: only a fixed shape
// that moved asks for Bounds.
SyncFollowUp PhysicsWorld::Impl::placeOwn(
    PhysicsProxy& proxy, const ColliderPose& pose, bool& parkedMoved)
{
    if (pose == proxy.pose)
        return SyncFollowUp::None;
    proxy.pose = pose;
    if (proxy.parked)
        parkedMoved = true;
    if (proxy.unwritten)
        return SyncFollowUp::None;
    proxy.object->setWorldTransform(toBt(pose));
    return proxy.body ? SyncFollowUp::None : SyncFollowUp::Bounds;
}

// A fixed shape or a mover's capsule that moved: its bounds in the broadphase and in the grid
// of what movers' sweeps can meet.
void PhysicsWorld::Impl::refreshBounds(PhysicsProxy& proxy)
{
    world.updateSingleAabb(proxy.object.get());
    fileForSweeps(proxy);
}

void PhysicsWorld::Impl::fileForSweeps(PhysicsProxy& proxy)
{
    btVector3 min, max;
    proxy.btShape->getAabb(proxy.object->getWorldTransform(), min, max);
    sweepGrid.file(proxy, min, max);
}

void PhysicsWorld::Impl::write(PhysicsProxy& proxy)
{
    if (!proxy.unwritten)
        return;
    proxy.unwritten = false;
    proxy.object->setWorldTransform(toBt(proxy.pose));
    proxy.object->setInterpolationWorldTransform(proxy.previous);
}

// Bodies still waiting for a collider keep their pushes for when they have one.
void PhysicsWorld::Impl::applyPushes()
{
    std::vector<Ref<PhysicsBody>> waiting;
    for (const Ref<PhysicsBody>& ref : std::exchange(pushed, {})) {
        PhysicsBody* body = ref.get();
        if (!body)
            continue;
        if (!body->collider_) {
            waiting.push_back(ref);
            continue;
        }
        body->pushPending_ = false;
        applyPushes(*body->collider_->proxy_);
    }
    pushed = std::move(waiting);
}

void PhysicsWorld::Impl::applyPushes(PhysicsProxy& proxy)
{
    PhysicsBody& body = *proxy.body;
    const glm::vec3 force = std::exchange(body.force_, glm::vec3(0.0f));
    const glm::vec3 torque = std::exchange(body.torque_, glm::vec3(0.0f));
    const glm::vec3 impulse = std::exchange(body.impulse_, glm::vec3(0.0f));
    if (proxy.settings.kinematic
        || (force == glm::vec3(0.0f) && torque == glm::vec3(0.0f) && impulse == glm::vec3(0.0f)))
        return;
    btRigidBody& rigid = *proxy.rigid();
    rigid.activate(true);
    rigid.applyCentralForce(toBt(force));
    rigid.applyTorque(toBt(torque));
    rigid.applyCentralImpulse(toBt(impulse));
}

void PhysicsWorld::Impl::writeBack()
{
    std::vector<std::pair<int, PhysicsProxy*>> moved;
    for (auto& proxy : proxies)
        if (proxy->body && !proxy->settings.kinematic && proxy->object->isActive())
            moved.emplace_back(depthOf(proxy->collider->object()), proxy.get());
    // Parents first: a child's world pose is set against its parent's new one.
    std::sort(
        moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, proxy] : moved) {
        const btTransform& transform = proxy->object->getWorldTransform();
        const ColliderPose pose {
            toGlm(transform.getOrigin()), glm::normalize(toGlm(transform.getRotation()))};
        SceneObject& object = proxy->collider->object();
        object.setRotation(pose.rotation);
        object.setPosition(pose.position - pose.rotation * proxy->shape.offset);
        proxy->pose = pose;
        remember(*proxy);
    }
}

void PhysicsWorld::Impl::collectContacts(std::vector<Touch>& touches)
{
    std::vector<std::pair<const Collider*, const Collider*>> now;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        int deepest = -1;
        float distance = kTouching;
        for (int j = 0; j < manifold->getNumContacts(); ++j)
            if (manifold->getContactPoint(j).getDistance() <= distance) {
                deepest = j;
                distance = manifold->getContactPoint(j).getDistance();
            }
        const PhysicsProxy* a = proxyOf(manifold->getBody0());
        const PhysicsProxy* b = proxyOf(manifold->getBody1());
        if (deepest < 0 || !a || !b)
            continue;
        const Collider* first = std::min(a->collider, b->collider);
        const std::pair<const Collider*, const Collider*> pair {
            first, first == a->collider ? b->collider : a->collider};
        now.push_back(pair);
        if (std::binary_search(touching.begin(), touching.end(), pair))
            continue;
        const btManifoldPoint& point = manifold->getContactPoint(deepest);
        // Each side is told the point on the other's surface; Bullet's normal points from b to a.
        const glm::vec3 onA = toGlm(point.getPositionWorldOnA());
        const glm::vec3 onB = toGlm(point.getPositionWorldOnB());
        const glm::vec3 normal = toGlm(point.m_normalWorldOnB);
        SceneObject& objectA = a->collider->object();
        SceneObject& objectB = b->collider->object();
        touches.push_back({&objectA, &objectB, Contact {nullptr, onB, normal, glm::vec3(0.0f)}});
        touches.push_back({&objectB, &objectA, Contact {nullptr, onA, -normal, glm::vec3(0.0f)}});
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching = std::move(now);
}

// --- Parking living figures ---------------------------------------------------------------

bool PhysicsWorld::Impl::parkable(PhysicsProxy& proxy)
{
    if (proxy.mayParkAt != bonds) {
        proxy.mayPark = parkableNow(proxy);
        proxy.mayParkAt = bonds;
    }
    return proxy.mayPark;
}

// A joint to a body that the solver moves needs both its bodies in the world.
bool PhysicsWorld::Impl::parkableNow(const PhysicsProxy& proxy) const
{
    if (!proxy.body || !proxy.settings.kinematic)
        return false;
    for (const PhysicsJoint* entry : proxy.constraints) {
        const PhysicsProxy* other = entry->part == &proxy ? entry->parent : entry->part;
        if (!other->body || !other->settings.kinematic)
            return false;
    }
    return true;
}

void PhysicsWorld::Impl::park(PhysicsProxy& proxy)
{
    world.removeRigidBody(proxy.rigid());
    // Out of the world it belongs to no island: the joints between parked bodies are not solved.
    proxy.object->setIslandTag(-1);
    proxy.parked = true;
    parkedStale = true;
}

void PhysicsWorld::Impl::unpark(PhysicsProxy& proxy)
{
    write(proxy);
    proxy.parked = false;
    parkedStale = true;
    world.addRigidBody(proxy.rigid(), proxy.group, maskOf(proxy.group));
}

// The box a dynamic body may sweep through in the coming step, grown by the parking margin.
std::pair<btVector3, btVector3> PhysicsWorld::Impl::reachOfDynamic(
    const PhysicsProxy& proxy, float seconds) const
{
    btVector3 min, max;
    proxy.rigid()->getAabb(min, max);
    const float travel = proxy.rigid()->getLinearVelocity().length() * seconds;
    const btVector3 grow(btVector3(1.0f, 1.0f, 1.0f) * (travel + kParkingMargin));
    return {min - grow, max + grow};
}

// After a sync: every kinematic body that a dynamic body can reach in the coming step (or that
// a joint ties to one) is in the world, every other one parked. With no dynamic body about and
// no change to bodies' kinds or joints since a pass that found none either, every kinematic
// body is already where that pass put it, and the pass is not run again.
void PhysicsWorld::Impl::updateParking(
    const std::vector<std::pair<btVector3, btVector3>>& dynamicBounds)
{
    if (dynamicBounds.empty() && parkingSettledAt == bonds) {
        groupParked();
        return;
    }
    for (auto& proxy : proxies) {
        if (!proxy->body || !proxy->settings.kinematic)
            continue;
        const bool near
            = std::any_of(dynamicBounds.begin(), dynamicBounds.end(), [&](const auto& box) {
                  return sphereMeetsBox(proxy->pose.position, proxy->reach, box.first, box.second);
              });
        const bool park = !near && parkable(*proxy);
        if (park && !proxy->parked)
            this->park(*proxy);
        else if (!park && proxy->parked)
            unpark(*proxy);
    }
    parkingSettledAt = dynamicBounds.empty() ? bonds : 0;
    groupParked();
}

// Consecutive parked bodies under one root make one figure: a figure's parts join the world
// together, so they lie side by side in the list.
void PhysicsWorld::Impl::groupParked()
{
    parked.clear();
    parkedFigures.clear();
    const uint64_t changes = scene.changes();
    for (auto& proxy : proxies) {
        if (!proxy->parked)
            continue;
        if (!proxy->root || proxy->rootAt != changes) {
            proxy->root = &proxy->collider->object().root();
            proxy->rootAt = changes;
        }
        SceneObject* root = proxy->root;
        const btVector3 centre = toBt(proxy->pose.position);
        const btVector3 extent(proxy->reach, proxy->reach, proxy->reach);
        if (parkedFigures.empty() || parkedFigures.back().root != root) {
            parkedFigures.push_back({root, centre - extent, centre + extent, parked.size(), 0});
        } else {
            parkedFigures.back().min.setMin(centre - extent);
            parkedFigures.back().max.setMax(centre + extent);
        }
        parked.push_back(proxy.get());
        parkedFigures.back().end = parked.size();
    }
    parkedStale = false;
}

// What Bullet would give for a kinematic body in its world: its motion over the last step.
glm::vec3 PhysicsWorld::Impl::parkedVelocity(const PhysicsProxy& proxy) const
{
    if (lastStep <= 0.0f)
        return toGlm(proxy.rigid()->getLinearVelocity());
    btVector3 linear, angular;
    if (proxy.unwritten)
        btTransformUtil::calculateVelocity(
            proxy.previous, toBt(proxy.pose), lastStep, linear, angular);
    else
        btTransformUtil::calculateVelocity(proxy.object->getInterpolationWorldTransform(),
            proxy.object->getWorldTransform(), lastStep, linear, angular);
    return toGlm(linear);
}

// --- Joints -------------------------------------------------------------------------------

void PhysicsWorld::Impl::connectWaiting()
{
    bool waiting = false;
    for (auto& joint : joints)
        if (joint) {
            connect(*joint);
            waiting = waiting || !joint->constraint;
        }
    jointsWaiting = waiting;
}

namespace {

btTransform objectFrame(const SceneObject& object)
{
    return btTransform(toBt(object.rotation()), toBt(object.position()));
}

// A body sits at its collider's centre: its object's frame moved by the shape's offset.
btTransform inBody(const PhysicsProxy& proxy, const btTransform& inObject)
{
    return btTransform(btQuaternion::getIdentity(), toBt(-proxy.shape.offset)) * inObject;
}

} // namespace

void PhysicsWorld::Impl::connect(PhysicsJoint& entry)
{
    if (entry.constraint)
        return;
    RagdollJoint& joint = *entry.joint;
    PhysicsBody* part = joint.object().getBehaviour<PhysicsBody>();
    PhysicsBody* parent = joint.connectedBody.get();
    if (!part || !parent || part == parent || !part->collider_ || !parent->collider_)
        return;
    PhysicsProxy& partProxy = *part->collider_->proxy_;
    PhysicsProxy& parentProxy = *parent->collider_->proxy_;
    write(partProxy);
    write(parentProxy);
    const bool hinge = joint.kind == "hinge";
    if (!entry.framed) {
        const SceneObject& o = joint.object();
        const glm::vec3 axis = o.rotation() * (hinge ? joint.axis : joint.twistAxis);
        const btTransform anchor(
            basisAlong(glm::length(axis) > 1e-6f ? axis : glm::vec3(0, 1, 0), hinge ? 2 : 0),
            toBt(o.position()));
        entry.inParentObject = objectFrame(parent->object()).inverse() * anchor;
        entry.inPartObject = objectFrame(o).inverse() * anchor;
        entry.framed = true;
    }
    btRigidBody& partRigid = *partProxy.rigid();
    btRigidBody& parentRigid = *parentProxy.rigid();
    const btTransform inParent = inBody(parentProxy, entry.inParentObject);
    const btTransform inPart = inBody(partProxy, entry.inPartObject);
    if (hinge) {
        auto c = std::make_unique<btHingeConstraint>(parentRigid, partRigid, inParent, inPart);
        // Bullet measures the parent's turn from the part: the other way round.
        c->setLimit(glm::radians(-joint.high), glm::radians(-joint.low));
        entry.constraint = std::move(c);
    } else {
        auto c = std::make_unique<btConeTwistConstraint>(parentRigid, partRigid, inParent, inPart);
        const float swing = glm::radians(std::clamp(joint.swing, 0.0f, 179.0f));
        c->setLimit(swing, swing, glm::radians(std::clamp(joint.twist, 0.0f, 179.0f)));
        entry.constraint = std::move(c);
    }
    world.addConstraint(entry.constraint.get(), true);
    ++bonds;
    entry.part = &partProxy;
    entry.parent = &parentProxy;
    partProxy.constraints.push_back(&entry);
    parentProxy.constraints.push_back(&entry);
    for (PhysicsProxy* end : {&partProxy, &parentProxy})
        if (end->parked && !parkable(*end))
            unpark(*end);
    partRigid.activate(true);
    parentRigid.activate(true);
}

void PhysicsWorld::Impl::disconnect(PhysicsJoint& entry)
{
    if (!entry.constraint)
        return;
    world.removeConstraint(entry.constraint.get());
    entry.constraint.reset();
    ++bonds;
    jointsWaiting = true;
    for (PhysicsProxy* end : {entry.part, entry.parent})
        std::erase(end->constraints, &entry);
    entry.part = nullptr;
    entry.parent = nullptr;
}

void PhysicsWorld::Impl::disconnectJointsOf(PhysicsProxy& proxy)
{
    // A copy: each disconnect takes its joint off the list.
    const std::vector<PhysicsJoint*> held = proxy.constraints;
    for (PhysicsJoint* entry : held)
        disconnect(*entry);
}

void PhysicsWorld::Impl::removeJoint(PhysicsJoint& entry)
{
    disconnect(entry);
    joints[entry.index].reset();
    if (++emptyJoints * 2 <= joints.size())
        return;
    std::erase(joints, nullptr);
    emptyJoints = 0;
    for (size_t i = 0; i < joints.size(); ++i)
        joints[i]->index = i;
}

// --- The facade ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene)
    , impl_(std::make_unique<Impl>(scene))
{ }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float seconds)
{
    impl_->syncAll(true, seconds);
    impl_->applyPushes();
    if (impl_->jointsWaiting)
        impl_->connectWaiting();
    impl_->world.stepSimulation(seconds, 0);
    impl_->lastStep = seconds;
    impl_->writeBack();
    impl_->collectContacts(touches_);
    deliverContacts();
}

void PhysicsWorld::syncTransforms()
{
    impl_->syncAll(false, impl_->lastStep);
}

void PhysicsWorld::setSyncWorkers(int workers)
{
    impl_->syncWorkers = std::max(workers, 0);
    impl_->pool.reset();
}

void PhysicsWorld::Impl::syncAll(bool stepping, float seconds)
{
    // First what each proxy can do on its own, shared among the workers in a crowd; then, in the
    // list's order as ever, what touches Bullet's world. Each proxy's sums are the same either
    // way, so the world ends where a sync one at a time would have put it.
    followUps.assign(proxies.size(), SyncFollowUp::None);
    std::atomic<bool> anyParkedMoved {false};
    const auto own = [&](size_t begin, size_t end) {
        bool parkedMoved = false;
        for (size_t i = begin; i < end; ++i) {
            prefetchAhead(proxies, i, end);
            followUps[i] = syncOwn(*proxies[i], stepping, parkedMoved);
        }
        if (parkedMoved)
            anyParkedMoved.store(true, std::memory_order_relaxed);
    };
    if (proxies.size() >= kSharedSync)
        workers().forEach(proxies.size(), kSyncChunk, own);
    else
        own(0, proxies.size());
    parkedStale = parkedStale || anyParkedMoved.load(std::memory_order_relaxed);
    // Index loop: a reshaped proxy keeps its place in the list. Every dynamic body comes this
    // way (as does every body whose kind changed), so their reach is gathered here.
    std::vector<std::pair<btVector3, btVector3>> dynamicBounds;
    for (size_t i = 0; i < proxies.size(); ++i) {
        PhysicsProxy& proxy = *proxies[i];
        if (followUps[i] == SyncFollowUp::Bounds)
            refreshBounds(proxy);
        if (followUps[i] != SyncFollowUp::Whole)
            continue;
        sync(proxy, stepping);
        if (proxy.body && !proxy.settings.kinematic)
            dynamicBounds.push_back(reachOfDynamic(proxy, seconds));
    }
    updateParking(dynamicBounds);
}

WorkerPool& PhysicsWorld::Impl::workers()
{
    if (!pool)
        pool = std::make_unique<WorkerPool>(
            syncWorkers < 0 ? WorkerPool::workersFor(kMostWorkers) : syncWorkers);
    return *pool;
}

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
    RayHit& hit, RayTargets targets) const
{
    return impl_->raycast(origin, direction, maxDistance, hit, targets == RayTargets::All);
}

bool PhysicsWorld::sweepCapsule(float radius, float height, const glm::vec3& from,
    const glm::vec3& to, const SceneObject* ignore, RayHit& hit) const
{
    return impl_->sweepCapsule(radius, height, from, to, ignore, hit);
}

void PhysicsWorld::add(Collider& collider)
{
    impl_->add(collider);
}

void PhysicsWorld::remove(Collider& collider)
{
    impl_->remove(collider);
}

void PhysicsWorld::syncPose(Collider& collider)
{
    if (collider.proxy_)
        impl_->sync(*collider.proxy_, false);
}

void PhysicsWorld::add(PhysicsBody& body)
{
    impl_->attachBody(body);
}

void PhysicsWorld::remove(PhysicsBody& body)
{
    if (body.collider_)
        impl_->setBody(*body.collider_->proxy_, nullptr);
}

glm::vec3 PhysicsWorld::velocity(const PhysicsBody& body) const
{
    if (!body.collider_)
        return body.velocity_;
    const PhysicsProxy& proxy = *body.collider_->proxy_;
    return proxy.parked ? impl_->parkedVelocity(proxy) : toGlm(proxy.rigid()->getLinearVelocity());
}

void PhysicsWorld::notePush(PhysicsBody& body)
{
    if (std::exchange(body.pushPending_, true))
        return;
    impl_->pushed.emplace_back(&body);
}

void PhysicsWorld::setVelocity(PhysicsBody& body, const glm::vec3& velocity)
{
    body.velocity_ = velocity;
    if (btRigidBody* rigid = body.collider_ ? body.collider_->proxy_->rigid() : nullptr) {
        rigid->setLinearVelocity(toBt(velocity));
        rigid->activate(true);
    }
}

void PhysicsWorld::add(RagdollJoint& joint)
{
    auto entry = std::make_unique<PhysicsJoint>();
    entry->joint = &joint;
    joint.joint_ = entry.get();
    entry->index = impl_->joints.size();
    impl_->joints.push_back(std::move(entry));
    impl_->connect(*joint.joint_);
    if (!joint.joint_->constraint)
        impl_->jointsWaiting = true;
}

void PhysicsWorld::remove(RagdollJoint& joint)
{
    if (!joint.joint_)
        return;
    impl_->removeJoint(*joint.joint_);
    joint.joint_ = nullptr;
}

bool PhysicsWorld::connected(const RagdollJoint& joint) const
{
    return joint.joint_ && joint.joint_->constraint;
}
