/*
 * Keeps copies of shapes' boxes in a hash of square cells over x and z, so that a question about a
 * box reads a few short lists. cellsOf turns bounds into a range of cells or marks them wide, and
 * file stores that range in cellsOfProxy_, so that a later move or unfile visits the cells that
 * were filled then. anyNear reads the wide list, then the cells under the grown box, and answers
 * true where it cannot look. Height plays no part in the cells, only in the box test.
 */
#include "engine/backends/bullet/SweepGrid.h"

#include "engine/backends/bullet/BulletPhysics.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Metres a side: a person's capsule covers one to four cells, a step of a walk stays in them.
constexpr float kCell = 4.0f;
// A shape spanning more cells a side than this is filed as wide, and a question spanning more
// is answered true: either would cost more cells than it saves.
constexpr int kMostCells = 8;
// Beyond this, cell numbers would not fit; such a shape is wide.
constexpr float kFarthest = 1.0e6f;

bool overlaps(
    const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax)
{
    // Boxes that only touch count as overlapping. A comparison with NaN is false, so such bounds
    // would never match here: Filed::unknown covers them.
    return aMin.x() <= bMax.x() && bMin.x() <= aMax.x() && aMin.y() <= bMax.y()
        && bMin.y() <= aMax.y() && aMin.z() <= bMax.z() && bMin.z() <= aMax.z();
}

bool ignored(const PhysicsProxy& proxy, const SceneObject* ignore)
{
    if (!ignore)
        return false;
    const SceneObject& object = proxy.collider->object();
    return &object == ignore || object.isDescendantOf(*ignore);
}

} // namespace

SweepGrid::Cells SweepGrid::cellsOf(const btVector3& min, const btVector3& max)
{
    Cells c;
    // NaN fails these comparisons too, so it ends up wide and is never cast to int.
    const bool inRange = std::abs(min.x()) < kFarthest && std::abs(min.z()) < kFarthest
        && std::abs(max.x()) < kFarthest && std::abs(max.z()) < kFarthest;
    if (!inRange) {
        c.wide = true;
        return c;
    }
    // floor, not a plain cast: -1 m is -0.25 cells and belongs to cell -1, where a cast would give
    // 0 and merge the cells on both sides of the origin.
    c.x0 = static_cast<int>(std::floor(min.x() / kCell));
    c.z0 = static_cast<int>(std::floor(min.z() / kCell));
    c.x1 = static_cast<int>(std::floor(max.x() / kCell));
    c.z1 = static_cast<int>(std::floor(max.z() / kCell));
    // Both ends are inclusive: 0 to 31 m covers cells 0 to 7 and is filed in cells, 0 to 32 m
    // reaches cell 8 and is wide.
    c.wide = c.x1 - c.x0 >= kMostCells || c.z1 - c.z0 >= kMostCells;
    return c;
}

uint64_t SweepGrid::key(int x, int z)
{
    // z goes through uint32_t so that a negative one does not spread its sign over x's half: (0,
    // -1) gives 0x00000000FFFFFFFF.
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

void SweepGrid::file(const PhysicsProxy& proxy, const btVector3& min, const btVector3& max)
{
    const Cells cells = cellsOf(min, max);
    const auto found = cellsOfProxy_.find(&proxy);
    if (found != cellsOfProxy_.end()) {
        // Refiled even when the cells are the same, since each list holds a copy of the bounds
        // that would go stale.
        remove(found->second, proxy);
        found->second = cells;
    } else {
        cellsOfProxy_.emplace(&proxy, cells);
    }
    const bool finite = std::isfinite(min.x()) && std::isfinite(min.y()) && std::isfinite(min.z())
        && std::isfinite(max.x()) && std::isfinite(max.y()) && std::isfinite(max.z());
    add(cells, Filed {&proxy, min, max, !finite});
}

void SweepGrid::unfile(const PhysicsProxy& proxy)
{
    const auto found = cellsOfProxy_.find(&proxy);
    if (found == cellsOfProxy_.end())
        return;
    // Before the erase: the range passed here lives in the map entry.
    remove(found->second, proxy);
    cellsOfProxy_.erase(found);
}

void SweepGrid::add(const Cells& cells, const Filed& filed)
{
    if (cells.wide) {
        wide_.push_back(filed);
        return;
    }
    for (int x = cells.x0; x <= cells.x1; ++x)
        for (int z = cells.z0; z <= cells.z1; ++z)
            cells_[key(x, z)].push_back(filed);
}

void SweepGrid::remove(const Cells& cells, const PhysicsProxy& proxy)
{
    const auto same = [&](const Filed& f) { return f.proxy == &proxy; };
    if (cells.wide) {
        std::erase_if(wide_, same);
        return;
    }
    for (int x = cells.x0; x <= cells.x1; ++x)
        for (int z = cells.z0; z <= cells.z1; ++z) {
            const auto cell = cells_.find(key(x, z));
            if (cell == cells_.end())
                continue;
            std::erase_if(cell->second, same);
            // Emptied cells go, or a mover would leave a trail of them in the map.
            if (cell->second.empty())
                cells_.erase(cell);
        }
}

bool SweepGrid::near(const std::vector<Filed>& list, const btVector3& min, const btVector3& max,
    const SceneObject* ignore)
{
    return std::any_of(list.begin(), list.end(), [&](const Filed& f) {
        // The unknown flag comes first because overlaps cannot judge such bounds; the ignore test
        // runs only for boxes that pass.
        return (f.unknown || overlaps(min, max, f.min, f.max)) && !ignored(*f.proxy, ignore);
    });
}

bool SweepGrid::anyNear(
    const btVector3& min, const btVector3& max, float clearance, const SceneObject* ignore) const
{
    // Clearance counts along each axis: with 0.5, a box from 3.6 to 3.9 becomes 3.1 to 4.4 and
    // looks in cells 0 and 1.
    const btVector3 grow(clearance, clearance, clearance);
    const btVector3 low = min - grow;
    const btVector3 high = max + grow;
    if (near(wide_, low, high, ignore))
        return true;
    const Cells cells = cellsOf(low, high);
    // A question whose x or z is NaN or too far out also ends here.
    if (cells.wide)
        return true;
    for (int x = cells.x0; x <= cells.x1; ++x)
        for (int z = cells.z0; z <= cells.z1; ++z)
            if (const auto cell = cells_.find(key(x, z));
                cell != cells_.end() && near(cell->second, low, high, ignore))
                return true;
    return false;
}
