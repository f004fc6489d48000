/*
 * Describes a ball to the physics, leaving the object's scale to Collider's scaled().
 */
#pragma once

#include "engine/physics/Collider.h"

// A sphere collider centred on `center`.
class SphereCollider : public Collider {
public:
    static constexpr const char* kClassName = "SphereCollider";
    static void reflect(ClassBuilder<SphereCollider>& c)
    {
        c.field("radius", &SphereCollider::radius);
        reflectCenter(c);
    }

    float radius = 0.5f;

    ColliderShape shape() const override
    {
        // All three components get the radius; a sphere's is read from x.
        return scaled(ColliderShape::Kind::Sphere, glm::vec3(radius));
    }
};
