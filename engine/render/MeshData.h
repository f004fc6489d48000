#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The meshes a MeshRenderer can name, made in code (MeshRenderer.h gives their sizes). A facade is
// a box whose sides the renderer paints as a building's front.
enum class MeshKind { Box, Plane, Cylinder, Sphere, Capsule, Facade };

inline constexpr std::array<MeshKind, 6> kMeshKinds {MeshKind::Box, MeshKind::Plane,
    MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Facade};

// How finely round meshes are cut: software OpenGL pays for every vertex of every instance, so
// what covers few pixels is drawn coarse. Boxes and planes are the same in both.
enum class MeshDetail { Fine, Coarse };

inline constexpr std::array<MeshDetail, 2> kMeshDetails {MeshDetail::Fine, MeshDetail::Coarse};

// Triangles as index triples. Every triangle (a, b, c) turns counter-clockwise about the
// outward normal: cross(b - a, c - a) points out of the surface. Corners and rims have their
// own vertices so that flat faces stay flat; round surfaces share theirs.
struct MeshData {
    std::vector<glm::vec3> positions;
    // Unit length, one per position.
    std::vector<glm::vec3> normals;
    std::vector<uint32_t> indices;
};

// The kind MeshRenderer::mesh names, or none for a name the renderer does not know.
std::optional<MeshKind> meshKindNamed(std::string_view name);
std::string_view meshKindName(MeshKind kind);

MeshData makeMesh(MeshKind kind, MeshDetail detail = MeshDetail::Fine);

// The radius of a sphere about the origin that holds the whole mesh at scale 1 (for culling).
float meshBoundingRadius(MeshKind kind);
