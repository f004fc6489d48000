#pragma once

#include "engine/physics/Collider.h"

// A capsule collider along the object's Y axis, centred on `center`: `height` is the whole
// length, round ends included (a height under twice the radius makes a sphere).
class CapsuleCollider : public Collider {
public:
    static constexpr const char* kClassName = "CapsuleCollider";
    static void reflect(ClassBuilder<CapsuleCollider>& c)
    {
        c.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
        reflectCenter(c);
    }

    float radius = 0.5f;
    float height = 2.0f;

    ColliderShape shape() const override
    {
        return scaled(ColliderShape::Kind::Capsule, glm::vec3(radius, height, radius));
    }
};
