#include "engine/backends/bullet/BulletPhysics.h"

#include "engine/scene/SceneObject.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

// Rays are met against the exact shapes, in double precision, not with Bullet's convex casts:
// those round box edges off by their margin and lose centimetres at sniping range. Bullet's
// broadphase still picks the shapes whose bounds the ray crosses.

namespace {

using dvec3 = glm::dvec3;

struct LocalHit {
    double distance;
    dvec3 normal;
};

// The first t in [0, limit) where o + t d enters the box |x| <= half, d of unit length. An
// origin inside the shape gives no hit, as for every shape here.
bool rayBox(const dvec3& o, const dvec3& d, const dvec3& half, double limit, LocalHit& hit)
{
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-15) {
            if (std::abs(o[k]) > half[k])
                return false;
            continue;
        }
        double t1 = (-half[k] - o[k]) / d[k];
        double t2 = (half[k] - o[k]) / d[k];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = k;
        }
        leave = std::min(leave, t2);
        if (enter > leave)
            return false;
    }
    if (axis < 0 || enter < 0.0 || enter >= limit)
        return false;
    hit.distance = enter;
    hit.normal = dvec3(0.0);
    hit.normal[axis] = d[axis] > 0.0 ? -1.0 : 1.0;
    return true;
}

bool raySphere(
    const dvec3& o, const dvec3& d, const dvec3& centre, double radius, double limit, LocalHit& hit)
{
    const dvec3 rel = o - centre;
    if (glm::dot(rel, rel) <= radius * radius)
        return false;
    // From the closest approach: no cancellation between two large squares far away.
    const double along = -glm::dot(rel, d);
    const dvec3 closest = rel + d * along;
    const double miss2 = glm::dot(closest, closest);
    if (along < 0.0 || miss2 > radius * radius)
        return false;
    const double t = along - std::sqrt(radius * radius - miss2);
    if (t < 0.0 || t >= limit)
        return false;
    hit.distance = t;
    hit.normal = (rel + d * t) / radius;
    return true;
}

// The side of the infinite cylinder x² + z² = r², where |y| <= halfHeight.
bool rayTube(
    const dvec3& o, const dvec3& d, double radius, double halfHeight, double limit, LocalHit& hit)
{
    const double a = d.x * d.x + d.z * d.z;
    if (a < 1e-18)
        return false;
    const double b = o.x * d.x + o.z * d.z;
    const double c = o.x * o.x + o.z * o.z - radius * radius;
    const double disc = b * b - a * c;
    if (disc < 0.0)
        return false;
    const double t = (-b - std::sqrt(disc)) / a;
    const double y = o.y + t * d.y;
    if (t < 0.0 || t >= limit || std::abs(y) > halfHeight)
        return false;
    hit.distance = t;
    hit.normal = glm::normalize(dvec3(o.x + t * d.x, 0.0, o.z + t * d.z));
    return true;
}

void keepCloser(bool found, const LocalHit& candidate, bool& any, LocalHit& best)
{
    if (found && (!any || candidate.distance < best.distance)) {
        best = candidate;
        any = true;
    }
}

bool rayCapsule(
    const dvec3& o, const dvec3& d, double radius, double halfSpine, double limit, LocalHit& hit)
{
    const dvec3 nearest(0.0, std::clamp(o.y, -halfSpine, halfSpine), 0.0);
    if (glm::distance(o, nearest) <= radius)
        return false;
    bool any = false;
    LocalHit candidate {};
    // The tube and both end spheres: the capsule is their union, so its entry is the first.
    keepCloser(rayTube(o, d, radius, halfSpine, limit, candidate), candidate, any, hit);
    keepCloser(
        raySphere(o, d, dvec3(0.0, halfSpine, 0.0), radius, limit, candidate), candidate, any, hit);
    keepCloser(raySphere(o, d, dvec3(0.0, -halfSpine, 0.0), radius, limit, candidate), candidate,
        any, hit);
    return any;
}

bool rayCylinder(
    const dvec3& o, const dvec3& d, double radius, double halfHeight, double limit, LocalHit& hit)
{
    if (std::abs(o.y) <= halfHeight && o.x * o.x + o.z * o.z <= radius * radius)
        return false;
    bool any = false;
    LocalHit candidate {};
    keepCloser(rayTube(o, d, radius, halfHeight, limit, candidate), candidate, any, hit);
    if (std::abs(d.y) > 1e-15)
        for (const double cap : {halfHeight, -halfHeight}) {
            const double t = (cap - o.y) / d.y;
            const dvec3 p = o + d * t;
            const bool onCap = t >= 0.0 && t < limit && p.x * p.x + p.z * p.z <= radius * radius;
            keepCloser(onCap, LocalHit {t, dvec3(0.0, cap > 0.0 ? 1.0 : -1.0, 0.0)}, any, hit);
        }
    return any;
}

bool rayShape(const ColliderShape& s, const dvec3& o, const dvec3& d, double limit, LocalHit& hit)
{
    const dvec3 size = glm::max(dvec3(s.size), dvec3(1e-3));
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        return rayBox(o, d, size * 0.5, limit, hit);
    case ColliderShape::Kind::Sphere:
        return raySphere(o, d, dvec3(0.0), size.x, limit, hit);
    case ColliderShape::Kind::Capsule:
        return rayCapsule(o, d, size.x, std::max(size.y * 0.5 - size.x, 0.0), limit, hit);
    case ColliderShape::Kind::Cylinder:
        return rayCylinder(o, d, size.x, size.y * 0.5, limit, hit);
    }
    return false;
}

// Bullet's broadphase hands over every object whose bounds the ray crosses; the closest exact
// hit among them is kept.
struct ClosestRay : btBroadphaseRayCallback {
    ClosestRay(const dvec3& origin, const dvec3& direction, double maxDistance, bool withMovers)
        : origin(origin)
        , direction(direction)
        , best(maxDistance)
        , withMovers(withMovers)
    {
        for (int k = 0; k < 3; ++k) {
            m_rayDirectionInverse[k]
                = direction[k] == 0.0 ? BT_LARGE_FLOAT : static_cast<btScalar>(1.0 / direction[k]);
            m_signs[k] = m_rayDirectionInverse[k] < 0.0f;
        }
        m_lambda_max = static_cast<btScalar>(maxDistance);
    }

    bool process(const btBroadphaseProxy* broadphaseProxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(broadphaseProxy->m_clientObject);
        const PhysicsProxy* proxy = proxyOf(object);
        if (proxy && (withMovers || !(broadphaseProxy->m_collisionFilterGroup & kMoverGroup)))
            meet(*proxy);
        return true;
    }

    void meet(const PhysicsProxy& proxy)
    {
        const btTransform& t = proxy.object->getWorldTransform();
        const glm::dmat3 rotation(glm::mat3_cast(toGlm(t.getRotation())));
        const dvec3 centre(toGlm(t.getOrigin()));
        // Rows of a rotation are its inverse's columns.
        const glm::dmat3 inverse = glm::transpose(rotation);
        LocalHit local {};
        if (rayShape(proxy.shape, inverse * (origin - centre), inverse * direction, best, local)) {
            best = local.distance;
            normal = rotation * local.normal;
            found = &proxy;
        }
    }

    // Whether the ray comes into the box before its closest hit so far.
    bool reaches(const btVector3& min, const btVector3& max) const
    {
        double enter = 0.0;
        double leave = best;
        for (int k = 0; k < 3; ++k) {
            // Widened a little, so that rounding the box to floats loses no grazing ray.
            const double low = static_cast<double>(min[k]) - kBoxSlack;
            const double high = static_cast<double>(max[k]) + kBoxSlack;
            if (direction[k] == 0.0) {
                if (origin[k] < low || origin[k] > high)
                    return false;
                continue;
            }
            double t1 = (low - origin[k]) / direction[k];
            double t2 = (high - origin[k]) / direction[k];
            if (t1 > t2)
                std::swap(t1, t2);
            enter = std::max(enter, t1);
            leave = std::min(leave, t2);
            if (enter > leave)
                return false;
        }
        return true;
    }

    static constexpr double kBoxSlack = 1e-3;

    dvec3 origin;
    dvec3 direction;
    double best;
    bool withMovers;
    dvec3 normal {0.0, 1.0, 0.0};
    const PhysicsProxy* found = nullptr;
};

// Bullet's sweep reports a touch only once the shapes come within a millimetre, and its
// distances are good to far better than that: with nothing this near the swept capsule, its
// answer is known to be "nothing met". Below a walker's skin (1 cm), so that level ground under
// its feet does not count.
constexpr float kSweepClearance = 0.005f;

bool isUnder(const SceneObject& object, const SceneObject& root)
{
    return &object == &root || object.isDescendantOf(root);
}

// A mover's sweep: colliders without a body and other movers, not its own hierarchy, and not
// what it is already leaving (a touch it starts in, or grazes along).
struct MoverSweep : btCollisionWorld::ClosestConvexResultCallback {
    MoverSweep(const btVector3& from, const btVector3& to, const SceneObject* ignore)
        : ClosestConvexResultCallback(from, to)
        , motion(to - from)
        , ignore(ignore)
    { }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!(proxy->m_collisionFilterGroup & (kStaticGroup | kMoverGroup)))
            return false;
        const PhysicsProxy* p
            = proxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return p && !(ignore && isUnder(p->collider->object(), *ignore));
    }

    btScalar addSingleResult(
        btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        const btVector3 normal = normalInWorldSpace
            ? result.m_hitNormalLocal
            : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.dot(motion) >= 0.0f)
            return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    btVector3 motion;
    const SceneObject* ignore;
};

void fill(RayHit& hit, const PhysicsProxy& proxy, const glm::vec3& point, const glm::vec3& normal,
    float distance)
{
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = proxy.collider;
    hit.object = &proxy.collider->object();
}

} // namespace

bool PhysicsWorld::Impl::raycast(const glm::vec3& origin, const glm::vec3& direction,
    float maxDistance, RayHit& hit, bool withMovers)
{
    const double length = glm::length(dvec3(direction));
    if (length < 1e-12 || !(maxDistance > 0.0f))
        return false;
    const dvec3 d = dvec3(direction) / length;
    // Bullet's ray-box test would divide by infinity; a ray of that reach ends at the far side
    // of any world worth shooting in.
    const double reach = std::min(static_cast<double>(maxDistance), 1e7);
    ClosestRay ray(dvec3(origin), d, reach, withMovers);
    broadphase.rayTest(toBt(origin), toBt(glm::vec3(dvec3(origin) + d * reach)), ray);
    // The parked bodies are not in the broadphase: their figures' bounds stand in for it.
    if (parkedStale)
        groupParked();
    for (const ParkedFigure& figure : parkedFigures)
        if (ray.reaches(figure.min, figure.max))
            for (size_t i = figure.begin; i < figure.end; ++i) {
                write(*parked[i]);
                ray.meet(*parked[i]);
            }
    if (!ray.found)
        return false;
    fill(hit, *ray.found, glm::vec3(dvec3(origin) + d * ray.best),
        glm::vec3(glm::normalize(ray.normal)), static_cast<float>(ray.best));
    return true;
}

bool PhysicsWorld::Impl::sweepCapsule(float radius, float height, const glm::vec3& from,
    const glm::vec3& to, const SceneObject* ignore, RayHit& hit) const
{
    const float distance = glm::distance(from, to);
    if (distance < 1e-6f)
        return false;
    const float r = std::max(radius, 1e-3f);
    const float halfHeight = std::max(height * 0.5f, r);
    const btVector3 reach(r, halfHeight, r);
    btVector3 low = toBt(from);
    btVector3 high = low;
    low.setMin(toBt(to));
    high.setMax(toBt(to));
    if (!sweepGrid.anyNear(low - reach, high + reach, kSweepClearance, ignore))
        return false;
    const btCapsuleShape capsule(r, std::max(height - 2.0f * r, 0.0f));
    const btTransform start(btQuaternion::getIdentity(), toBt(from));
    const btTransform end(btQuaternion::getIdentity(), toBt(to));
    MoverSweep sweep(start.getOrigin(), end.getOrigin(), ignore);
    world.convexSweepTest(&capsule, start, end, sweep);
    if (!sweep.hasHit())
        return false;
    fill(hit, *proxyOf(sweep.m_hitCollisionObject), toGlm(sweep.m_hitPointWorld),
        glm::normalize(toGlm(sweep.m_hitNormalWorld)), sweep.m_closestHitFraction * distance);
    return true;
}
