/*
 * Links a behaviour to its scene through its object: the default frame hooks report themselves as
 * left out, and enabling and delayed calls are passed on. Apart from setEnabled and
 * isActiveAndEnabled, these methods need an attached object.
 */
#include "engine/scene/Behaviour.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourClass.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

Scene& Behaviour::scene() const
{
    return object_->scene();
}

Engine& Behaviour::engine() const
{
    return object_->scene().engine();
}

void Behaviour::onPhysicsStep()
{
    scene().leavesOut(*this, Scene::Hook::PhysicsStep);
}

void Behaviour::onFrame()
{
    scene().leavesOut(*this, Scene::Hook::Frame);
}

void Behaviour::onOverlay(Overlay&)
{
    scene().leavesOut(*this, Scene::Hook::Overlay);
}

void Behaviour::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    // Set before the refresh, so that isActiveAndEnabled already gives the new answer there. An
    // unattached copy just keeps the flag.
    enabled_ = enabled;
    if (object_) {
        scene().noteChange();
        scene().refresh(*this);
    }
}

bool Behaviour::isActiveAndEnabled() const
{
    return alive() && enabled_ && object_ && object_->activeInHierarchy();
}

void Behaviour::delayedCall(std::string_view operation, float seconds)
{
    const BehaviourClass::Operation* op = class_->operation(operation);
    // An operation that takes arguments is refused like an unknown name: logged, and nothing is
    // scheduled.
    if (!op || op->arity != 0) {
        engine().log().write("DelayedCall: " + class_->name()
            + " has no operation without arguments named \"" + std::string(operation) + "\"");
        return;
    }
    scene().delayedCall(*this, *op, seconds);
}
