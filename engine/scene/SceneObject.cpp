/*
 * Keeps an object's place in the scene tree, its transform and the behaviours attached to it.
 * Position, rotation and scale are stored relative to the parent; world values are computed on
 * demand by walking up parent_, and the world setters convert back through the parent before
 * storing. Angles in degrees are converted at the edges, since rotation is held as a quaternion.
 * Changes of activity, parent, behaviours and lifetime are passed on to the scene.
 */
#include "engine/scene/SceneObject.h"

#include "engine/Engine.h"
#include "engine/scene/BehaviourClass.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace {

// The rightmost factor acts first: roll about Z, then pitch about X, then yaw about Y. toEuler
// reads its matrix elements on the basis of this order, so the two must change together.
glm::quat fromEuler(const glm::vec3& degrees)
{
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0))
        * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// fmod keeps the sign, so -90 becomes 270. The last step turns values just below a full turn, such
// as 359.9996 or a tiny negative plus 360, into 0.
float wrapDegrees(float d)
{
    d = std::fmod(d, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    return d >= 359.9995f ? 0.0f : d;
}

// Inverse of fromEuler. GLM matrices are column-major: m[column][row].
glm::vec3 toEuler(const glm::quat& q)
{
    // Pitch comes from asin and so lies within -90 to 90 before wrapping. Angles set as (100, 0,
    // 0) therefore read back as (80, 180, 180), the same rotation written differently.
    const glm::mat3 m = glm::mat3_cast(q);
    const float sinPitch = -m[2][1];
    float x, y, z;
    // The limit also keeps asin away from arguments that rounding has pushed past 1, which would
    // give NaN.
    if (std::abs(sinPitch) < 0.99999f) {
        x = std::asin(sinPitch);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep roll 0.
        x = std::copysign(glm::half_pi<float>(), sinPitch);
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    const glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {wrapDegrees(d.x), wrapDegrees(d.y), wrapDegrees(d.z)};
}

} // namespace

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene)
    , name_(std::move(name))
{ }

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const
{
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed())
            return false;
    return true;
}

void SceneObject::setActive(bool active)
{
    if (active_ == active || destroyed())
        return;
    active_ = active;
    scene_->noteChange();
    // Descendants are refreshed too, because their activeInHierarchy depends on this flag. The
    // index loop stays valid if addBehaviour grows the vector meanwhile.
    forEachInHierarchy([](SceneObject& o) {
        for (size_t i = 0; i < o.behaviours_.size(); ++i)
            o.scene_->refresh(*o.behaviours_[i]);
    });
}

SceneObject& SceneObject::root()
{
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return *o;
}

SceneObject* SceneObject::findChild(std::string_view name) const
{
    for (const auto& c : children_)
        if (!c->destroyed() && c->name_ == name)
            return c.get();
    return nullptr;
}

// An empty path gives this object, and empty parts are skipped, so "/A" equals "A". From a child,
// "../B" steps to the parent and then to its first undestroyed child named B. Climbing above a
// root gives null.
SceneObject* SceneObject::findPath(std::string_view path)
{
    SceneObject* at = this;
    while (at && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..")
            at = at->parent_;
        else if (!part.empty() && part != ".")
            at = at->findChild(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const
{
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor)
            return true;
    return false;
}

void SceneObject::setParent(SceneObject* newParent)
{
    // Moving an object under itself or a descendant would close a loop, and the walks up parent_
    // would never end.
    if (newParent == parent_ || newParent == this
        || (newParent && newParent->isDescendantOf(*this)))
        return;
    // The world pose is read while the old parent still defines it, then restored under the new
    // one. Scale is not compensated, so the object's size in the world may change.
    const glm::vec3 p = position();
    const glm::quat r = rotation();
    std::unique_ptr<SceneObject> self = scene_->detach(*this);
    scene_->attach(std::move(self), newParent);
    setPosition(p);
    setRotation(r);
}

glm::vec3 SceneObject::localEulerAngles() const
{
    return toEuler(localRotation_);
}

void SceneObject::setLocalEulerAngles(const glm::vec3& degrees)
{
    localRotation_ = fromEuler(degrees);
}

glm::mat4 SceneObject::localToWorld() const
{
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_)
        * glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

glm::vec3 SceneObject::position() const
{
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void SceneObject::setPosition(const glm::vec3& world)
{
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
}

glm::quat SceneObject::rotation() const
{
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void SceneObject::setRotation(const glm::quat& world)
{
    const glm::quat w = glm::normalize(world);
    // Solves parent * local = world for local; normalizing keeps rounding errors from building up
    // over repeated calls.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * w) : w;
}

glm::vec3 SceneObject::eulerAngles() const
{
    return toEuler(rotation());
}

void SceneObject::setEulerAngles(const glm::vec3& degrees)
{
    setRotation(fromEuler(degrees));
}

glm::vec3 SceneObject::transformPoint(const glm::vec3& local) const
{
    const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes transformPoint from the root down. With position (10, 0, 0), scale 2 and no rotation,
// (12, 0, 0) gives (1, 0, 0). It divides by each scale on the way, so none may have a zero
// component.
glm::vec3 SceneObject::inverseTransformPoint(const glm::vec3& world) const
{
    const glm::vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    return (glm::inverse(localRotation_) * (inParent - localPosition_)) / localScale_;
}

// In self space delta is turned by the world rotation but not scaled, so its length stays in world
// units.
void SceneObject::translate(const glm::vec3& delta, bool selfSpace)
{
    setPosition(position() + (selfSpace ? rotation() * delta : delta));
}

void SceneObject::rotate(const glm::vec3& degrees, bool selfSpace)
{
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    const glm::quat turn = fromEuler(degrees);
    if (selfSpace)
        setLocalRotation(localRotation_ * turn);
    else
        setRotation(turn * rotation());
}

void SceneObject::lookAt(const glm::vec3& target, const glm::vec3& worldUp)
{
    const glm::vec3 d = target - position();
    if (glm::length(d) < 1e-6f)
        return;
    // quatLookAtLH: +Z forward, +Y up, matching this engine's axes.
    glm::vec3 up = worldUp;
    // A view direction parallel to up leaves the roll undefined, as when looking straight down
    // with up at (0, 1, 0).
    if (glm::length(glm::cross(glm::normalize(d), glm::normalize(up))) < 1e-6f)
        up = glm::vec3(0, 0, 1);
    setRotation(glm::quatLookAtLH(glm::normalize(d), up));
}

Behaviour& SceneObject::addBehaviour(const BehaviourClass& cls)
{
    behaviours_.push_back(cls.create());
    Behaviour& b = *behaviours_.back();
    // The back pointers are set before registration, so the scene receives a behaviour that
    // already knows its object and class.
    b.object_ = this;
    b.class_ = &cls;
    scene_->registerBehaviour(b);
    return b;
}

// Matches the exact class by address; with several of one class, the first living one wins.
Behaviour* SceneObject::findBehaviour(const BehaviourClass& cls) const
{
    for (const auto& b : behaviours_)
        if (b->alive() && b->class_ == &cls)
            return b.get();
    return nullptr;
}

bool SceneObject::callOn(
    std::string_view className, std::string_view operation, const std::vector<std::string>& args)
{
    const BehaviourClass* cls = scene_->registry().find(className);
    if (!cls) {
        // A known class without an instance here is an optional step; a name nobody registered
        // is a call that can never work, said once so that it is not lost.
        scene_->engine().logOnce("callOn " + std::string(className) + "." + std::string(operation)
            + ": no behaviour class \"" + std::string(className) + "\" is registered");
        return false;
    }
    Behaviour* target = findBehaviour(*cls);
    const BehaviourClass::Operation* op = cls->operation(operation);
    if (!target || !op || op->arity != static_cast<int>(args.size()))
        return false;
    op->invoke(*target, args.data());
    return true;
}

void SceneObject::destroy(float delay)
{
    if (destroyed())
        return;
    if (delay > 0.0f) {
        scene_->destroyLater(*this, delay);
        return;
    }
    markDestroyed();
}

void SceneObject::markDestroyed()
{
    // Disabled hooks first, while the whole hierarchy is still alive for them to look at.
    forEachInHierarchy([](SceneObject& o) {
        for (const auto& b : o.behaviours_)
            if (b->live_) {
                // Cleared before the hook runs, so a hook that calls destroy again does not bring
                // a second onDisabled for the same behaviour.
                b->live_ = false;
                b->onDisabled();
            }
    });
    forEachInHierarchy([](SceneObject& o) {
        for (const auto& b : o.behaviours_)
            b->lifetime_.end();
        o.lifetime_.end();
    });
    scene_->noteDestroyed(*this);
}
