#pragma once

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <string>

struct PhysicsJoint;

// Holds a ragdoll part (the PhysicsBody on this object) to its parent part, `connectedBody`, at
// this object's origin, within limits measured from the pose the two had when the joint was
// first made; the two parts no longer collide with each other. The joint is made as soon as
// both bodies are in the physics world, and keeps its rest pose through kinematic switches.
//
//   "cone"   shoulders, hips, neck: the part swings up to `swing` degrees away from its rest
//            direction and twists up to `twist` degrees either way about `twistAxis`.
//   "hinge"  knees, elbows: the part turns about `axis` only, between `low` and `high` degrees
//            (right-hand rule: about +X a positive angle swings a hanging part backwards).
// Axes are in this object's own space.
class RagdollJoint : public Behaviour {
public:
    static constexpr const char* kClassName = "RagdollJoint";
    static void reflect(ClassBuilder<RagdollJoint>& c)
    {
        c.field("connectedBody", &RagdollJoint::connectedBody)
            .require()
            .field("kind", &RagdollJoint::kind)
            .check([](const RagdollJoint& joint) -> std::string {
                return joint.kind == "cone" || joint.kind == "hinge"
                    ? ""
                    : "must be \"cone\" or \"hinge\"";
            })
            .field("axis", &RagdollJoint::axis)
            .field("twistAxis", &RagdollJoint::twistAxis)
            .field("swing", &RagdollJoint::swing)
            .field("twist", &RagdollJoint::twist)
            .field("low", &RagdollJoint::low)
            .field("high", &RagdollJoint::high);
    }

    Ref<PhysicsBody> connectedBody;
    std::string kind = "cone";
    glm::vec3 axis {1.0f, 0.0f, 0.0f};
    glm::vec3 twistAxis {0.0f, 1.0f, 0.0f};
    float swing = 45.0f;
    float twist = 30.0f;
    float low = 0.0f;
    float high = 120.0f;

    // Whether the joint holds the two bodies now.
    bool connected() const;

    RagdollJoint() = default;
    // A copy is a joint of its own, made afresh.
    RagdollJoint(const RagdollJoint& other);

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;

    PhysicsJoint* joint_ = nullptr;
};
