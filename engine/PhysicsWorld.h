#pragma once

#include "engine/RayHit.h"

#include <glm/vec3.hpp>
#include <memory>

class Scene;

// The physics of one scene: colliders, rigid bodies, character movers, ray casts. Made and
// owned by its Scene; stepped by the engine once per fixed step, after the behaviours'
// physics-step hooks.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Engine only: advances the simulation by `seconds` of game time.
    void step(float seconds);

    // The closest hit of the ray from origin along direction (need not be unit length) within
    // maxDistance; false when it hits nothing.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RayHit& hit) const;

private:
    Scene& scene_;
};
