#pragma once

#include "engine/render/MeshData.h"

#include <epoxy/gl.h>

#include <array>
#include <vector>

// What the mesh shader reads per instance (attributes 2 to 7).
struct GlMeshInstance {
    float model[16];
    float color[4];
    // Emissive colour, then heat.
    float emissiveHeat[4];
};

// The primitive meshes on the GPU, drawn instanced from one shared buffer of instances.
class GlMeshes {
public:
    GlMeshes() = default;
    ~GlMeshes();
    GlMeshes(const GlMeshes&) = delete;
    GlMeshes& operator=(const GlMeshes&) = delete;

    void create();
    // Replaces the instances that draw() reads.
    void upload(const std::vector<GlMeshInstance>& instances);
    // Instances [first, first + count) of the last upload as mesh `kind`: one draw call.
    void draw(MeshKind kind, MeshDetail detail, size_t first, size_t count);

private:
    struct Mesh {
        GLuint vertexArray = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
    };

    void createMesh(Mesh& mesh, const MeshData& data);
    void pointInstancesAt(size_t first);

    Mesh& mesh(MeshKind kind, MeshDetail detail)
    {
        return meshes_[static_cast<size_t>(kind) * kMeshDetails.size()
            + static_cast<size_t>(detail)];
    }

    std::array<Mesh, kMeshKinds.size() * kMeshDetails.size()> meshes_ {};
    GLuint instances_ = 0;
};
