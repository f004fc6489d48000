#pragma once

#include "engine/core/Color.h"
#include "engine/render/MeshData.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

class Scene;
class SceneLighting;
class ViewCamera;

// What one frame of a scene draws, read from its live objects in one walk: the renderer's
// cameras, light and meshes, with world transforms worked out once per object.
struct SceneDrawList {
    struct Mesh {
        glm::mat4 model;
        Color color;
        Color emissive;
        float heat;
        int layer;
        MeshKind kind;
        // A mirroring transform (an odd number of negative scales) turns its triangles over.
        bool mirrored;
        // A sphere that holds the mesh in the world.
        glm::vec3 centre;
        float radius;
    };
    struct Light {
        glm::vec3 position;
        // Colour times intensity.
        glm::vec3 color;
        float range;
    };

    // Enabled cameras on active objects, in drawing order (depth, then scene order).
    std::vector<const ViewCamera*> cameras;
    // The scene's first light, or null for the defaults.
    const SceneLighting* lighting = nullptr;
    std::vector<Light> lights;
    std::vector<Mesh> meshes;
    // Names of meshes no renderer knows, once each per frame.
    std::vector<std::string> unknownMeshes;

    void gather(const Scene& scene);
    void clear();
};

// The six planes of a view-projection's frustum, each as (normal, offset) with the inside
// positive.
struct Frustum {
    explicit Frustum(const glm::mat4& viewProjection);
    bool holdsSphere(const glm::vec3& centre, float radius) const;

    std::array<glm::vec4, 6> planes;
};

// The `count` lights nearest `eye`, nearest first.
std::vector<SceneDrawList::Light> nearestLights(
    std::vector<SceneDrawList::Light> lights, const glm::vec3& eye, size_t count);
