#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// A camera looking along its object's forward axis (+Z), +Y up. Cameras draw in order of
// depth; one that clears depth only draws over the ones before it (the rifle over the world).
//
// Screen points are pixels from the top-left corner of the screen, as everywhere in the
// engine; z is the distance in front of the camera in world units.
class ViewCamera : public Behaviour {
public:
    static constexpr const char* kClassName = "ViewCamera";
    static void reflect(ClassBuilder<ViewCamera>& c)
    {
        c.field("fieldOfView", &ViewCamera::fieldOfView)
            .field("nearClip", &ViewCamera::nearClip)
            .field("farClip", &ViewCamera::farClip)
            .field("depth", &ViewCamera::depth)
            .field("clearDepthOnly", &ViewCamera::clearDepthOnly)
            .field("layerMask", &ViewCamera::layerMask);
    }

    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 3000.0f;
    int depth = 0;
    bool clearDepthOnly = false;
    // Bit i set: draws MeshRenderers of layer i.
    int layerMask = -1;

    // OpenGL conventions: the view looks down -Z of eye space, clip space has y up.
    glm::mat4 view() const;
    glm::mat4 projection(float aspect) const;

    glm::vec3 screenToWorld(const glm::vec3& screenPoint, const glm::ivec2& screen) const;
    // x, y in pixels from the top-left, z the distance in front (negative: behind).
    glm::vec3 worldToScreen(const glm::vec3& world, const glm::ivec2& screen) const;
};
