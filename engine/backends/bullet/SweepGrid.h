#pragma once

// The Bullet side of PhysicsWorld, private to the engine's physics.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

class SceneObject;
struct PhysicsProxy;

// What a mover's sweep can meet (fixed shapes and other movers' capsules), filed by their bounds
// in the cells of a flat grid. Asking it whether anything lies near a sweep costs a few boxes;
// a sweep through open air, or along level ground that a walker keeps its skin off, then needs
// neither Bullet's broadphase nor its narrowphase, whose answer is known: nothing met.
class SweepGrid {
public:
    // Files the proxy with the bounds it now has, or moves it there.
    void file(const PhysicsProxy& proxy, const btVector3& min, const btVector3& max);
    void unfile(const PhysicsProxy& proxy);
    // Whether a filed shape, other than those on `ignore` or below it, has bounds within
    // `clearance` of the box. True, to be safe, for a box too large to look through.
    bool anyNear(const btVector3& min, const btVector3& max, float clearance,
        const SceneObject* ignore) const;

private:
    struct Cells {
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        // Too large (or too far out) for cells: looked at by every question.
        bool wide = false;
        bool operator==(const Cells&) const = default;
    };
    struct Filed {
        const PhysicsProxy* proxy;
        btVector3 min;
        btVector3 max;
        // Bounds that are not numbers (a shape sent to NaN): near everything, so Bullet decides.
        bool unknown;
    };

    static Cells cellsOf(const btVector3& min, const btVector3& max);
    static uint64_t key(int x, int z);
    void add(const Cells& cells, const Filed& filed);
    void remove(const Cells& cells, const PhysicsProxy& proxy);
    static bool near(const std::vector<Filed>& list, const btVector3& min, const btVector3& max,
        const SceneObject* ignore);

    std::unordered_map<const PhysicsProxy*, Cells> cellsOfProxy_;
    std::unordered_map<uint64_t, std::vector<Filed>> cells_;
    std::vector<Filed> wide_;
};
