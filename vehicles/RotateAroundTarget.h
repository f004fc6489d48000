#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

// An object that circles `target` at `speed` world units a second, moving towards its own left
// while it faces the target (clockwise seen from above), and always faces it. It keeps its
// distance: each physics step turns it about the vertical line through the target, so a player
// rig riding it stays at the range it was placed at. With `speed` 0 it only faces the target.
class RotateAroundTarget : public Behaviour {
public:
    static constexpr const char* kClassName = "RotateAroundTarget";
    static void reflect(ClassBuilder<RotateAroundTarget>& c);

    Ref<SceneObject> target;
    float speed = 0.0f;

protected:
    void onPhysicsStep() override;

private:
    // The step, in order.
    void circle(const glm::vec3& centre, float distance);
    void face(const glm::vec3& centre);
};
