/*
 * Checks the generated meshes against a table of ideal sizes and volumes, in each level of detail.
 * A shared loop builds every mesh and hands it to a test's lambda, while small helpers look up
 * triangle corners, collect edges and add up volume. Together the tests cover valid indices and
 * normals, extents, closed surfaces, winding, vertex counts and the lookup of kinds by name. The
 * helpers index without bounds checks, so they rely on the index lists being valid.
 */
#include "engine/render/MeshData.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace {

// The box from min to max must be met exactly, but for rounding, in every detail; the volume is
// that of the ideal shape, which a faceted mesh only approaches.
struct Expected {
    MeshKind kind;
    glm::vec3 min;
    glm::vec3 max;
    // Enclosed volume; 0 for the open plane.
    float volume;
};

constexpr float kPi = glm::pi<float>();

// With radius 0.5 the cylinder of height 1 holds pi * 0.25 and the sphere 4/3 * pi * 0.125 = pi /
// 6. The capsule is 2 high: a cylinder of height 1 between two half spheres, hence the sum of
// both.
const Expected kMeshes[] = {
    {MeshKind::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f},
    {MeshKind::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, 0.0f},
    {MeshKind::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi * 0.25f},
    {MeshKind::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 6.0f},
    {MeshKind::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, kPi * 0.25f + kPi / 6.0f},
    {MeshKind::Facade, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f},
};

std::string nameOf(MeshKind kind, MeshDetail detail)
{
    return std::string(meshKindName(kind)) + (detail == MeshDetail::Fine ? " fine" : " coarse");
}

// Runs fn on every mesh in every detail.
template <class Fn>
void forEachMesh(Fn&& fn)
{
    for (const Expected& e : kMeshes)
        for (MeshDetail detail : kMeshDetails) {
            // Adds the mesh's name to any failure inside fn. The mesh passed on the next line is a
            // temporary, so fn must not keep a reference to it.
            SCOPED_TRACE(nameOf(e.kind, detail));
            fn(e, detail, makeMesh(e.kind, detail));
        }
}

// Triangle t owns indices 3t to 3t + 2, so k must be 0, 1 or 2.
glm::vec3 corner(const MeshData& m, size_t triangle, int k)
{
    return m.positions[m.indices[triangle * 3 + k]];
}

// Directed edges between welded positions: the corners and rims have vertices of their own.
using Point = std::tuple<long, long, long>;
Point weld(const glm::vec3& p)
{
    // Rounds to steps of 0.0001, so 0.5 becomes 5000. Corners computed along different paths then
    // compare equal despite small float differences, and the integers can serve as map keys.
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// Counts how often each edge is walked in each direction. The modulo closes the triangle: 0 to 1,
// 1 to 2, 2 to 0.
std::map<std::pair<Point, Point>, int> directedEdges(const MeshData& m)
{
    std::map<std::pair<Point, Point>, int> edges;
    for (size_t t = 0; t < m.indices.size() / 3; ++t)
        for (int k = 0; k < 3; ++k)
            ++edges[{weld(corner(m, t, k)), weld(corner(m, t, (k + 1) % 3))}];
    return edges;
}

// Adds the signed volumes of the tetrahedra between the origin and each triangle, each a sixth of
// the triple product. The sum is the enclosed volume only for a closed surface, and it is positive
// when the corners run counterclockwise seen from outside.
float signedVolume(const MeshData& m)
{
    float sum = 0;
    for (size_t t = 0; t < m.indices.size() / 3; ++t)
        sum += glm::dot(corner(m, t, 0), glm::cross(corner(m, t, 1), corner(m, t, 2)));
    return sum / 6.0f;
}

TEST(MeshData, VerticesAreWellFormedWithUnitNormals)
{
    forEachMesh([](const Expected&, MeshDetail, const MeshData& m) {
        // A failed ASSERT leaves only this lambda, so the remaining meshes are still checked.
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.positions.size(), m.normals.size());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (uint32_t i : m.indices)
            ASSERT_LT(i, m.positions.size());
        for (const glm::vec3& n : m.normals)
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    });
}

TEST(MeshData, SizesAreTheDocumentedOnes)
{
    forEachMesh([](const Expected& e, MeshDetail, const MeshData& m) {
        // The bounds start inside out, so the first vertex replaces both.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            EXPECT_LE(glm::length(p), meshBoundingRadius(e.kind) + 1e-5f);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[axis], e.min[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(hi[axis], e.max[axis], 1e-5f) << "axis " << axis;
        }
        // Round meshes keep their radius of 0.5 about the Y axis, caps included.
        if (e.kind != MeshKind::Box && e.kind != MeshKind::Plane && e.kind != MeshKind::Facade) {
            for (const glm::vec3& p : m.positions)
                EXPECT_LE(std::hypot(p.x, p.z), 0.5f + 1e-5f);
        }
    });
}

TEST(MeshData, SolidsAreClosedAndEncloseTheirVolume)
{
    forEachMesh([](const Expected& e, MeshDetail detail, const MeshData& m) {
        // The plane's zero is written out in the table, not computed, so an exact comparison is
        // enough to skip it.
        if (e.volume == 0.0f)
            return;
        // Closed and consistently wound: every edge is walked once each way.
        const auto edges = directedEdges(m);
        for (const auto& [edge, count] : edges) {
            // A count above 1 would mean that two triangles run along the same edge in the same
            // direction, through a flipped or doubled triangle.
            EXPECT_EQ(count, 1);
            const auto back = edges.find({edge.second, edge.first});
            EXPECT_TRUE(back != edges.end() && back->second == 1);
        }
        // Positive: the triangles face outward. Round meshes lose a little volume, coarse ones
        // more.
        const float loss = detail == MeshDetail::Fine ? 0.05f : 0.25f;
        // For the sphere, about 0.524, this asks for at least 0.497 when fine and 0.393 when
        // coarse.
        EXPECT_NEAR(signedVolume(m), e.volume, e.volume * loss);
        // The tolerance above works both ways. This line forbids any excess, since facets whose
        // corners lie on a round surface cut volume off and never add it.
        EXPECT_LE(signedVolume(m), e.volume + 1e-5f);
    });
}

TEST(MeshData, TrianglesTurnTowardTheirNormals)
{
    forEachMesh([](const Expected&, MeshDetail, const MeshData& m) {
        for (size_t t = 0; t < m.indices.size() / 3; ++t) {
            const glm::vec3 face
                = glm::cross(corner(m, t, 1) - corner(m, t, 0), corner(m, t, 2) - corner(m, t, 0));
            // The cross product's length is twice the triangle's area; a zero length could not be
            // normalized below.
            ASSERT_GT(glm::length(face), 1e-6f) << "degenerate triangle " << t;
            const glm::vec3 normals = m.normals[m.indices[t * 3]] + m.normals[m.indices[t * 3 + 1]]
                + m.normals[m.indices[t * 3 + 2]];
            // A cosine of 0.8 is about 37 degrees, which lets smooth normals lean away from a flat
            // facet but fails a reversed winding.
            EXPECT_GT(glm::dot(glm::normalize(face), glm::normalize(normals)), 0.8f)
                << "triangle " << t;
        }
    });
    for (const glm::vec3& n : makeMesh(MeshKind::Plane).normals)
        EXPECT_EQ(n, glm::vec3(0, 1, 0));
}

TEST(MeshData, CoarseRoundMeshesHaveFewerVertices)
{
    for (const Expected& e : kMeshes) {
        const size_t fine = makeMesh(e.kind, MeshDetail::Fine).positions.size();
        const size_t coarse = makeMesh(e.kind, MeshDetail::Coarse).positions.size();
        // Kinds without curves have nothing to simplify, so both details must have the same number
        // of vertices.
        if (e.kind == MeshKind::Box || e.kind == MeshKind::Plane || e.kind == MeshKind::Facade)
            EXPECT_EQ(coarse, fine) << nameOf(e.kind, MeshDetail::Coarse);
        else
            EXPECT_LT(coarse, fine) << nameOf(e.kind, MeshDetail::Coarse);
    }
}

TEST(MeshData, KindsAreFoundByTheirRendererNames)
{
    // Names match by exact case, and an unknown or empty name gives no kind instead of a default
    // one.
    const std::pair<const char*, std::optional<MeshKind>> cases[] = {
        {"box", MeshKind::Box},
        {"plane", MeshKind::Plane},
        {"cylinder", MeshKind::Cylinder},
        {"sphere", MeshKind::Sphere},
        {"capsule", MeshKind::Capsule},
        {"facade", MeshKind::Facade},
        {"Box", std::nullopt},
        {"cone", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(meshKindNamed(name), kind) << name;
}

} // namespace
