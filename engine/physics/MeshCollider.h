#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/Ref.h"

class MeshRenderer;

// Scenery's collider: the shape of the MeshRenderer primitive on the same object, at the
// object's scale (see MeshRenderer.h for the sizes). A "plane" becomes a slab kThickness thick
// whose top face is the plane, so what lands on it rests on the drawn surface; an object with
// no renderer (or an unknown mesh) gets the 1 x 1 x 1 box.
class MeshCollider : public Collider {
public:
    static constexpr const char* kClassName = "MeshCollider";
    static void reflect(ClassBuilder<MeshCollider>& c) { reflectCenter(c); }

    static constexpr float kThickness = 0.2f;

    MeshCollider() = default;
    // A copy finds its own object's renderer.
    MeshCollider(const MeshCollider& other)
        : Collider(other)
    { }

    ColliderShape shape() const override;

private:
    // Found once: scenery keeps its renderer, and the shape is read every physics step.
    mutable Ref<MeshRenderer> renderer_;
};
