#pragma once

#include "engine/physics/Collider.h"

// A box collider: `size` full extents in the object's units, centred on `center`.
class BoxCollider : public Collider {
public:
    static constexpr const char* kClassName = "BoxCollider";
    static void reflect(ClassBuilder<BoxCollider>& c)
    {
        c.field("size", &BoxCollider::size);
        reflectCenter(c);
    }

    glm::vec3 size {1.0f};

    ColliderShape shape() const override { return scaled(ColliderShape::Kind::Box, size); }
};
