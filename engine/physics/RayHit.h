#pragma once

#include <glm/vec3.hpp>

class Collider;
class SceneObject;

// Where a ray met a collider.
struct RayHit {
    glm::vec3 point {0.0f};
    glm::vec3 normal {0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
};
