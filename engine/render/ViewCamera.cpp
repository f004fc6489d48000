/*
 * Gives the renderer its matrices, and converts directly between screen pixels and world points
 * using the object's position and rotation. For the same screen size the two conversions undo each
 * other, except where z is almost zero.
 */
#include "engine/render/ViewCamera.h"

#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

glm::mat4 ViewCamera::view() const
{
    // The engine's axes (+Z forward, +X right) mirrored into OpenGL's eye space (-Z forward).
    const SceneObject& o = object();
    const glm::mat4 world
        = glm::translate(glm::mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
    // A point 5 units ahead has z = 5 in the object's axes and -5 after the mirror, in front for
    // OpenGL.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 ViewCamera::projection(float aspect) const
{
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    // A zero aspect or equal clip planes would make glm::perspective divide by zero.
    return glm::perspective(glm::radians(fov), std::max(aspect, 1e-3f), std::max(nearClip, 1e-4f),
        std::max(farClip, nearClip + 1e-3f));
}

glm::vec3 ViewCamera::screenToWorld(const glm::vec3& p, const glm::ivec2& screen) const
{
    const float w = static_cast<float>(std::max(screen.x, 1));
    const float h = static_cast<float>(std::max(screen.y, 1));
    const float ndcX = 2.0f * p.x / w - 1.0f;
    const float ndcY = 1.0f - 2.0f * p.y / h;
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    // At 60 degrees on 800x600, p = (800, 300, 10) has ndc (1, 0) and gives about (7.7, 0, 10).
    const glm::vec3 local(ndcX * tanHalf * (w / h) * p.z, ndcY * tanHalf * p.z, p.z);
    const SceneObject& o = object();
    return o.position() + o.rotation() * local;
}

glm::vec3 ViewCamera::worldToScreen(const glm::vec3& world, const glm::ivec2& screen) const
{
    const float w = static_cast<float>(std::max(screen.x, 1));
    const float h = static_cast<float>(std::max(screen.y, 1));
    const SceneObject& o = object();
    const glm::vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    const float z = local.z;
    // Avoids dividing by zero in the camera's plane. Points behind keep their negative depth and
    // land mirrored through the centre, so check the returned z before using x and y.
    const float depth = std::abs(z) < 1e-6f ? 1e-6f : z;
    const float ndcX = local.x / (depth * tanHalf * (w / h));
    const float ndcY = local.y / (depth * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * w, (1.0f - ndcY) * 0.5f * h, z};
}
