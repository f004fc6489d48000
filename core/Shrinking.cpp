/*
 * Moves the object along its rotated Velocity and scales it down from the size saved at the start,
 * until its age reaches Duration and it is deactivated.
 */
#include "core/Shrinking.h"

#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

void Shrinking::onStarted()
{
    startScale_ = object().localScale();
}

void Shrinking::onFrame()
{
    SceneObject& self = object();
    const float dt = engine().time().deltaTime();
    age_ += dt;
    if (age_ >= Duration) {
        self.setActive(false);
        return;
    }
    self.setLocalPosition(self.localPosition() + self.localRotation() * Velocity * dt);
    self.setLocalScale(startScale_ * std::max(0.0f, 1.0f - age_ / Duration));
}
