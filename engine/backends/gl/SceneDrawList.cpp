/*
 * Flattens a scene's object tree into the lists one frame is drawn from, and provides the frustum
 * test and light choice that work on such data. SceneDrawList::gather empties the lists, finds the
 * behaviour classes in the scene's registry and sends a Walk down from the root objects. Walk
 * multiplies transforms from parent to child and files live, enabled behaviours by class. Cameras
 * and lighting are kept as pointers into the scene, so the lists must not outlive those
 * behaviours; meshes and lights are copied out as values.
 */
#include "engine/backends/gl/SceneDrawList.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/PointLight.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace {

// The classes the renderer reads, found by name once a frame: comparing class pointers is
// far cheaper than a dynamic_cast per behaviour in a scene of thousands.
struct Classes {
    explicit Classes(const BehaviourRegistry& r)
        : mesh(r.find(MeshRenderer::kClassName))
        , camera(r.find(ViewCamera::kClassName))
        , lighting(r.find(SceneLighting::kClassName))
        , light(r.find(PointLight::kClassName))
    { }
    const BehaviourClass* mesh;
    const BehaviourClass* camera;
    const BehaviourClass* lighting;
    const BehaviourClass* light;
};

// The first three columns are the transformed axes, so their lengths are the scale factors.
// Squared lengths are compared and one root is taken at the end: scales 1, 2 and 3 give max(1, 4,
// 9) = 9, so 3.
float largestScale(const glm::mat4& m)
{
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
        glm::dot(glm::vec3(m[1]), glm::vec3(m[1])), glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

class Walk {
public:
    Walk(SceneDrawList& list, const Classes& classes)
        : list_(list)
        , classes_(classes)
    { }

    void visit(const SceneObject& o, const glm::mat4& parentWorld)
    {
        // Returning before the child loop drops the whole subtree, so the children of an inactive
        // object are not drawn whatever their own flag says.
        if (o.destroyed() || !o.activeSelf())
            return;
        // Read from the right: scale, then rotate, then translate, then the parent's transform.
        // Another order would let the scale stretch the object's own offset.
        const glm::mat4 world = parentWorld * glm::translate(glm::mat4(1.0f), o.localPosition())
            * glm::mat4_cast(o.localRotation()) * glm::scale(glm::mat4(1.0f), o.localScale());
        for (size_t i = 0; i < o.behaviourCount(); ++i) {
            const Behaviour& b = o.behaviour(i);
            if (b.alive() && b.enabled())
                take(b, world);
        }
        for (size_t i = 0; i < o.childCount(); ++i)
            visit(o.child(i), world);
    }

private:
    void take(const Behaviour& b, const glm::mat4& world)
    {
        const BehaviourClass* cls = &b.behaviourClass();
        // An equal class pointer is what makes the static_cast below valid, so each cast must stay
        // paired with its own class.
        if (cls == classes_.mesh)
            addMesh(static_cast<const MeshRenderer&>(b), world);
        else if (cls == classes_.camera)
            list_.cameras.push_back(static_cast<const ViewCamera*>(&b));
        else if (cls == classes_.lighting && !list_.lighting)
            list_.lighting = static_cast<const SceneLighting*>(&b);
        else if (cls == classes_.light)
            addLight(static_cast<const PointLight&>(b), world);
    }

    void addMesh(const MeshRenderer& r, const glm::mat4& world)
    {
        const std::optional<MeshKind> kind = meshKindNamed(r.mesh);
        // A mesh with an unknown name is left out of the drawing, and its name is noted once
        // however many objects use it.
        if (!kind) {
            if (std::find(list_.unknownMeshes.begin(), list_.unknownMeshes.end(), r.mesh)
                == list_.unknownMeshes.end())
                list_.unknownMeshes.push_back(r.mesh);
            return;
        }
        // Scales of (-1, 1, 1) give a determinant of -1, so mirrored; (-1, -1, 1) gives 1, a plain
        // half turn. Taking the largest scale for the radius keeps an unevenly stretched mesh
        // inside its sphere.
        list_.meshes.push_back({world, r.color, r.emissive, r.heat, r.layer, *kind,
            glm::determinant(glm::mat3(world)) < 0.0f, glm::vec3(world[3]),
            meshBoundingRadius(*kind) * largestScale(world)});
    }

    void addLight(const PointLight& l, const glm::mat4& world)
    {
        // The floor keeps the range above zero even when the light's own is zero or negative.
        list_.lights.push_back({glm::vec3(world[3]),
            glm::vec3(l.color.r, l.color.g, l.color.b) * l.intensity, std::max(l.range, 1e-3f)});
    }

    SceneDrawList& list_;
    const Classes& classes_;
};

} // namespace

void SceneDrawList::clear()
{
    cameras.clear();
    lighting = nullptr;
    lights.clear();
    meshes.clear();
    unknownMeshes.clear();
}

void SceneDrawList::gather(const Scene& scene)
{
    // Without this a second gather would add to the last frame's lists and keep its lighting
    // pointer.
    clear();
    const Classes classes(scene.registry());
    Walk walk(*this, classes);
    for (size_t i = 0; i < scene.rootCount(); ++i)
        walk.visit(scene.rootObject(i), glm::mat4(1.0f));
    // The sort must be stable, or cameras of equal depth could change places.
    std::stable_sort(cameras.begin(), cameras.end(),
        [](const ViewCamera* a, const ViewCamera* b) { return a->depth < b->depth; });
}

// glm indexes by column first, so a row takes one element from each column. For the identity, row3
// + row0 is (1, 0, 0, 1), which is positive where x > -1.
Frustum::Frustum(const glm::mat4& m)
{
    // Rows of the matrix combined (Gribb and Hartmann): clip-space -w <= x, y, z <= w.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    // With normals of length one, the plane equation gives a distance that can be compared with a
    // radius. The floor avoids dividing by zero when a normal vanishes.
    for (glm::vec4& p : planes)
        p /= std::max(glm::length(glm::vec3(p)), 1e-20f);
}

// Rejects a sphere that lies wholly behind one plane: with radius 2, a distance of -1.5 passes and
// -2.5 fails. A sphere near a corner may pass without touching the frustum, so true means "may be
// visible".
bool Frustum::holdsSphere(const glm::vec3& centre, float radius) const
{
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius)
            return false;
    return true;
}

// The list is taken by value, so the caller's order is untouched. Squared distances order the same
// as real ones and need no root.
std::vector<SceneDrawList::Light> nearestLights(
    std::vector<SceneDrawList::Light> lights, const glm::vec3& eye, size_t count)
{
    const auto nearer = [&eye](const SceneDrawList::Light& a, const SceneDrawList::Light& b) {
        return glm::dot(a.position - eye, a.position - eye)
            < glm::dot(b.position - eye, b.position - eye);
    };
    // Asking for more lights than there are returns them all; without the limit the middle
    // iterator would run past the end.
    const size_t kept = std::min(count, lights.size());
    std::partial_sort(
        lights.begin(), lights.begin() + static_cast<std::ptrdiff_t>(kept), lights.end(), nearer);
    lights.resize(kept);
    return lights;
}
