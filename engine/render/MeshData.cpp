#include "engine/render/MeshData.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace {

constexpr float kRadius = 0.5f;

uint32_t addVertex(MeshData& m, const glm::vec3& position, const glm::vec3& normal)
{
    m.positions.push_back(position);
    m.normals.push_back(glm::normalize(normal));
    return static_cast<uint32_t>(m.positions.size() - 1);
}

void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c)
{
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat square face at `centre`, spanned by u and v with cross(u, v) its outward normal.
void addQuad(MeshData& m, const glm::vec3& centre, const glm::vec3& u, const glm::vec3& v)
{
    const glm::vec3 n = glm::cross(u, v);
    const uint32_t p0 = addVertex(m, centre - 0.5f * u - 0.5f * v, n);
    const uint32_t p1 = addVertex(m, centre + 0.5f * u - 0.5f * v, n);
    const uint32_t p2 = addVertex(m, centre + 0.5f * u + 0.5f * v, n);
    const uint32_t p3 = addVertex(m, centre - 0.5f * u + 0.5f * v, n);
    addTriangle(m, p0, p1, p2);
    addTriangle(m, p0, p2, p3);
}

glm::vec3 sideways(const glm::vec3& dir)
{
    return dir;
}

// The normal of a sphere at polar angle theta from +Y (or from -Y when below).
auto onSphere(float theta, bool below)
{
    const float y = std::cos(theta) * (below ? -1.0f : 1.0f);
    const float r = std::sin(theta);
    return [y, r](const glm::vec3& dir) { return dir * r + glm::vec3(0, y, 0); };
}

auto flat(float y)
{
    return [y](const glm::vec3&) { return glm::vec3(0, y, 0); };
}

// Round meshes as rings of vertices about the Y axis, joined by bands and closed by fans.
// Segments come in multiples of four so that the mesh reaches its full width along X and Z.
class Lathe {
public:
    Lathe(MeshData& mesh, MeshDetail detail)
        : m_(mesh)
        , segments_(detail == MeshDetail::Fine ? 20 : 8)
        , ringsPerHalf_(detail == MeshDetail::Fine ? 6 : 2)
    { }

    int ringsPerHalf() const { return ringsPerHalf_; }

    // A ring of `segments_` vertices; returns the index of its first. normalOf maps the
    // outward horizontal direction of a vertex to its normal.
    template <class NormalOf>
    uint32_t ring(float radius, float y, NormalOf normalOf)
    {
        const uint32_t first = static_cast<uint32_t>(m_.positions.size());
        for (int j = 0; j < segments_; ++j) {
            const float angle
                = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments_);
            const glm::vec3 dir(std::cos(angle), 0.0f, std::sin(angle));
            addVertex(m_, dir * radius + glm::vec3(0, y, 0), normalOf(dir));
        }
        return first;
    }

    // Joins an upper ring to the one below it; with angles growing, (A, B, C) faces outward.
    void join(uint32_t upper, uint32_t lower)
    {
        for (int j = 0; j < segments_; ++j) {
            const uint32_t a = at(upper, j), b = at(upper, j + 1);
            const uint32_t c = at(lower, j), d = at(lower, j + 1);
            addTriangle(m_, a, b, c);
            addTriangle(m_, b, d, c);
        }
    }

    void capAbove(uint32_t apex, uint32_t ring)
    {
        for (int j = 0; j < segments_; ++j)
            addTriangle(m_, apex, at(ring, j + 1), at(ring, j));
    }

    void capBelow(uint32_t ring, uint32_t apex)
    {
        for (int j = 0; j < segments_; ++j)
            addTriangle(m_, at(ring, j), at(ring, j + 1), apex);
    }

private:
    uint32_t at(uint32_t ring, int j) const { return ring + static_cast<uint32_t>(j % segments_); }

    MeshData& m_;
    int segments_;
    int ringsPerHalf_;
};

MeshData makeBox()
{
    MeshData m;
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    addQuad(m, 0.5f * x, y, z);
    addQuad(m, -0.5f * x, z, y);
    addQuad(m, 0.5f * y, z, x);
    addQuad(m, -0.5f * y, x, z);
    addQuad(m, 0.5f * z, x, y);
    addQuad(m, -0.5f * z, y, x);
    return m;
}

MeshData makePlane()
{
    MeshData m;
    addQuad(m, glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 0));
    return m;
}

MeshData makeCylinder(MeshDetail detail)
{
    MeshData m;
    Lathe lathe(m, detail);
    const uint32_t upper = lathe.ring(kRadius, 0.5f, sideways);
    lathe.join(upper, lathe.ring(kRadius, -0.5f, sideways));
    // The caps have rims of their own so that the edge stays sharp.
    const uint32_t top = addVertex(m, {0, 0.5f, 0}, {0, 1, 0});
    lathe.capAbove(top, lathe.ring(kRadius, 0.5f, flat(1)));
    const uint32_t bottomRing = lathe.ring(kRadius, -0.5f, flat(-1));
    lathe.capBelow(bottomRing, addVertex(m, {0, -0.5f, 0}, {0, -1, 0}));
    return m;
}

// A sphere of radius 0.5 whose halves are pulled apart by `halfGap` along Y, joined by a tube:
// the sphere itself at 0, the capsule at 0.5.
MeshData makeRound(float halfGap, MeshDetail detail)
{
    MeshData m;
    Lathe lathe(m, detail);
    const int rings = lathe.ringsPerHalf();
    const auto polar = [rings](int i) {
        return glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    };
    const uint32_t top = addVertex(m, {0, halfGap + kRadius, 0}, {0, 1, 0});
    std::vector<uint32_t> ringStarts;
    for (int i = 1; i <= rings; ++i)
        ringStarts.push_back(lathe.ring(kRadius * std::sin(polar(i)),
            halfGap + kRadius * std::cos(polar(i)), onSphere(polar(i), false)));
    // A sphere shares its equator between the halves; a capsule has one for each.
    for (int i = halfGap > 0.0f ? rings : rings - 1; i >= 1; --i)
        ringStarts.push_back(lathe.ring(kRadius * std::sin(polar(i)),
            -halfGap - kRadius * std::cos(polar(i)), onSphere(polar(i), true)));
    lathe.capAbove(top, ringStarts.front());
    for (size_t i = 0; i + 1 < ringStarts.size(); ++i)
        lathe.join(ringStarts[i], ringStarts[i + 1]);
    lathe.capBelow(ringStarts.back(), addVertex(m, {0, -halfGap - kRadius, 0}, {0, -1, 0}));
    return m;
}

} // namespace

std::optional<MeshKind> meshKindNamed(std::string_view name)
{
    for (MeshKind kind : kMeshKinds)
        if (meshKindName(kind) == name)
            return kind;
    return std::nullopt;
}

std::string_view meshKindName(MeshKind kind)
{
    switch (kind) {
    case MeshKind::Box:
        return "box";
    case MeshKind::Plane:
        return "plane";
    case MeshKind::Cylinder:
        return "cylinder";
    case MeshKind::Sphere:
        return "sphere";
    case MeshKind::Capsule:
        return "capsule";
    case MeshKind::Facade:
        return "facade";
    }
    return "";
}

MeshData makeMesh(MeshKind kind, MeshDetail detail)
{
    switch (kind) {
    case MeshKind::Box:
    case MeshKind::Facade:
        return makeBox();
    case MeshKind::Plane:
        return makePlane();
    case MeshKind::Cylinder:
        return makeCylinder(detail);
    case MeshKind::Sphere:
        return makeRound(0.0f, detail);
    case MeshKind::Capsule:
        return makeRound(0.5f, detail);
    }
    return {};
}

float meshBoundingRadius(MeshKind kind)
{
    switch (kind) {
    case MeshKind::Box:
    case MeshKind::Facade:
        return std::sqrt(3.0f) * 0.5f;
    case MeshKind::Plane:
    case MeshKind::Cylinder:
        return std::sqrt(0.5f);
    case MeshKind::Sphere:
        return kRadius;
    case MeshKind::Capsule:
        return 1.0f;
    }
    return 1.0f;
}
