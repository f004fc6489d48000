/*
 * Enters and leaves the scene's physics world as the behaviour is switched on and off; the world
 * also answers whether the joint holds.
 */
#include "engine/physics/RagdollJoint.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

// joint_ is left out, so a copy starts with none.
RagdollJoint::RagdollJoint(const RagdollJoint& other)
    : Behaviour(other)
    , connectedBody(other.connectedBody)
    , kind(other.kind)
    , axis(other.axis)
    , twistAxis(other.twistAxis)
    , swing(other.swing)
    , twist(other.twist)
    , low(other.low)
    , high(other.high)
{ }

bool RagdollJoint::connected() const
{
    return scene().physics().connected(*this);
}

void RagdollJoint::onEnabled()
{
    scene().physics().add(*this);
}

void RagdollJoint::onDisabled()
{
    scene().physics().remove(*this);
}
