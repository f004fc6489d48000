/*
 * Works out the world-space shape and pose of colliders, enters them in the physics world while
 * they are enabled, and passes contacts on to an object's behaviours. shape() applies the scale
 * first, so placement() only has to rotate the offset and add the position.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/Contact.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

ColliderPose Collider::placement(const ColliderShape& shape) const
{
    const glm::quat rotation = object().rotation();
    return {object().position() + rotation * shape.offset, rotation};
}

glm::vec3 Collider::worldScale() const
{
    glm::vec3 scale(1.0f);
    // Multiplies the scales up the parent chain, made positive so that mirroring cannot give a
    // negative size: x scale 2 under a parent's -3 gives 6.
    for (const SceneObject* o = &object(); o; o = o->parent())
        scale *= glm::abs(o->localScale());
    return scale;
}

ColliderShape Collider::scaled(ColliderShape::Kind kind, const glm::vec3& size) const
{
    const glm::vec3 scale = worldScale();
    ColliderShape s;
    s.kind = kind;
    s.offset = center * scale;
    switch (kind) {
    case ColliderShape::Kind::Box:
        s.size = glm::abs(size) * scale;
        break;
    case ColliderShape::Kind::Sphere:
        // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) becomes
        // 1.5.
        s.size = glm::vec3(std::abs(size.x) * std::max({scale.x, scale.y, scale.z}));
        break;
    case ColliderShape::Kind::Capsule:
    case ColliderShape::Kind::Cylinder:
        // x holds the radius, widened by the larger level axis, and y the length, which follows
        // the y scale alone.
        s.size = glm::vec3(
            std::abs(size.x) * std::max(scale.x, scale.z), std::abs(size.y) * scale.y, 0.0f);
        break;
    }
    return s;
}

void Collider::sendContact(SceneObject& object, const Contact& contact)
{
    void (Behaviour::*hook)(const Contact&) = &Collider::onContact;
    // Index loop: a hook may add behaviours to the object.
    for (size_t i = 0; i < object.behaviourCount(); ++i)
        if (Behaviour& b = object.behaviour(i); b.isActiveAndEnabled())
            (b.*hook)(contact);
}

void Collider::onEnabled()
{
    scene().physics().add(*this);
}

void Collider::onDisabled()
{
    scene().physics().remove(*this);
}

ColliderShape MeshCollider::shape() const
{
    using Kind = ColliderShape::Kind;
    // Looked up again on each call until a renderer is found; without one the shape is a box.
    if (!renderer_)
        renderer_ = object().getBehaviour<MeshRenderer>();
    static const std::string kBox = "box";
    const std::string& mesh = renderer_ ? renderer_->mesh : kBox;
    if (mesh == "sphere")
        return scaled(Kind::Sphere, glm::vec3(0.5f));
    if (mesh == "capsule")
        return scaled(Kind::Capsule, glm::vec3(0.5f, 2.0f, 0.5f));
    if (mesh == "cylinder")
        return scaled(Kind::Cylinder, glm::vec3(0.5f, 1.0f, 0.5f));
    // Any other mesh name also ends up as this unit box.
    ColliderShape s = scaled(Kind::Box, glm::vec3(1.0f));
    if (mesh == "plane") {
        // Thick in metres whatever the object's y scale, so the slab neither vanishes nor
        // swallows what stands on it.
        s.size.y = kThickness;
        // Lowered by half the thickness, the slab has its top face level with the scaled centre.
        s.offset.y -= kThickness * 0.5f;
    }
    return s;
}
