#pragma once

#include <glm/vec3.hpp>

class SceneObject;

// One touch between a behaviour's object and another, as the physics reports it.
struct Contact {
    SceneObject* other = nullptr;
    glm::vec3 point {0.0f};
    glm::vec3 normal {0.0f, 1.0f, 0.0f};
    // For a character mover: the direction it was moving when it met the other collider.
    glm::vec3 moveDirection {0.0f};
};
