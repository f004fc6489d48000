#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <glm/vec3.hpp>

// A short-lived effect's part (a puff of blood or dust, a muzzle flash): it drifts, shrinks from
// the size it was made at to nothing over Duration seconds of game time, so that slow motion
// shows it slowly too, and then its object goes inactive, its light with it.
class Shrinking : public Behaviour {
public:
    static constexpr const char* kClassName = "Shrinking";
    static void reflect(ClassBuilder<Shrinking>& c)
    {
        c.field("Duration", &Shrinking::Duration)
            .check(above(0.0))
            .field("Velocity", &Shrinking::Velocity);
    }

    float Duration = 0.3f;
    // Metres a second along the object's own axes.
    glm::vec3 Velocity {0.0f};

protected:
    void onStarted() override;
    void onFrame() override;

private:
    glm::vec3 startScale_ {1.0f};
    float age_ = 0.0f;
};
