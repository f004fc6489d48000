#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

struct Contact;
struct PhysicsProxy;

// A collider's shape as the physics world takes it: world units, centred on the shape.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Cylinder };
    Kind kind = Kind::Box;
    // Box: the full extents. Sphere: the radius, in x. Capsule and cylinder: the radius in x and
    // the whole height along the object's Y in y (a capsule's counts its round ends).
    glm::vec3 size {1.0f};
    // From the object's origin to the shape's centre, along the object's axes, in world units.
    glm::vec3 offset {0.0f};

    bool operator==(const ColliderShape&) const = default;
};

// Where a shape is in the world.
struct ColliderPose {
    glm::vec3 position {0.0f};
    glm::quat rotation {1.0f, 0.0f, 0.0f, 0.0f};

    bool operator==(const ColliderPose&) const = default;
};

// The shared part of the colliders: a shape of its object in the scene's physics world, met by
// ray casts and by the rigid bodies and character movers there. It is in the world while it is
// active and enabled, so `setEnabled(false)` takes it out of ray casts too.
//
// Without a PhysicsBody on its object a collider is fixed scenery (or an animated body part):
// its pose and size are copied from its object before every physics step, so moving the object
// moves the shape (without waking bodies asleep on it: give a moving platform a kinematic
// PhysicsBody). Sizes scale with the object's world scale; a radius takes the largest scale
// across it.
class Collider : public Behaviour {
public:
    // The shape's centre, from the object's origin in the object's own (scaled) units.
    glm::vec3 center {0.0f};

    // The shape now, from the fields, the object's scale and (for a mesh) its renderer.
    virtual ColliderShape shape() const = 0;
    // Where a shape of this collider is now.
    virtual ColliderPose placement(const ColliderShape& shape) const;
    // The product of the local scales up to the root, as magnitudes.
    glm::vec3 worldScale() const;

    // Runs onContact on every active and enabled behaviour of `object`. Here because the hook is
    // protected: a Behaviour subclass may name it for any behaviour through a member pointer.
    static void sendContact(SceneObject& object, const Contact& contact);

protected:
    Collider() = default;
    Collider(const Collider& other)
        : Behaviour(other)
        , center(other.center)
    { }

    template <class T>
    static void reflectCenter(ClassBuilder<T>& c)
    {
        c.template field<glm::vec3>("center", &T::center);
    }
    // Box, sphere and capsule shapes from sizes in the object's units.
    ColliderShape scaled(ColliderShape::Kind kind, const glm::vec3& size) const;

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;

    // The physics world's record of this collider while it is in the world.
    PhysicsProxy* proxy_ = nullptr;
};
