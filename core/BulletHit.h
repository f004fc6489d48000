#pragma once

#include "engine/physics/RayHit.h"

#include <glm/vec3.hpp>

// A bullet's hit as the thing it hit sees it: plain values, so that what can be shot need not
// know the weapon that fired.
struct BulletHit {
    // The bullet's ray on the hit collider.
    RayHit ray;
    // Where the shot was fired from.
    glm::vec3 startPoint {0.0f};
    // Unit length, the way the bullet faced as it hit: along its flight.
    glm::vec3 direction {0.0f, 0.0f, 1.0f};
    int damage = 0;
    // Scales the push along direction.
    int hitForce = 0;
};
