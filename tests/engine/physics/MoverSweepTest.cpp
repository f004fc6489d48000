// A mover's sweep answers from a grid of what is near before it asks Bullet: these cases put
// shapes just inside and just outside that nearness, move them, take them away and hang them
// under the mover, so that a grid that misses a change shows as a sweep passing through.

#include "TestWorld.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayHit.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;

SceneObject& box(TestWorld& w, const std::string& name, const glm::vec3& at, const glm::vec3& size)
{
    SceneObject& o = w.scene().createObject(name);
    o.setPosition(at);
    o.addBehaviour<BoxCollider>().size = size;
    return o;
}

struct SweepCase {
    const char* name;
    // Builds the world; returns what the sweep ignores (the mover's own object), if anything.
    std::function<SceneObject*(TestWorld&)> build;
    glm::vec3 from;
    glm::vec3 to;
    // The object met, or empty for none.
    const char* meets;
};

// One box, named, centred and sized so.
std::function<SceneObject*(TestWorld&)> one(const char* name, glm::vec3 at, glm::vec3 size)
{
    return [=](TestWorld& w) -> SceneObject* {
        box(w, name, at, size);
        return nullptr;
    };
}

// A box synced where it stood, then moved: the sweep meets it where the next sync puts it.
std::function<SceneObject*(TestWorld&)> moved(glm::vec3 from, glm::vec3 to)
{
    return [=](TestWorld& w) -> SceneObject* {
        SceneObject& wall = box(w, "Moved", from, {1, 2, 4});
        w.scene().physics().syncTransforms();
        wall.setPosition(to);
        return nullptr;
    };
}

TEST(MoverSweep, MeetsWhatIsThereAndNothingElse)
{
    // A wall whose near face is at x = 1: a capsule centred at x = c has its side at c + 0.4.
    const auto wall = one("Wall", {1.5f, 1, 0}, {1, 2, 4});
    const auto ground = one("Ground", {0, -0.5f, 0}, {40, 1, 40});
    const SweepCase cases[] = {
        {"along level ground a skin above it", ground, {0, 0.91f, 0}, {3, 0.91f, 0}, ""},
        {"down onto level ground", ground, {0, 1.2f, 0}, {0, 0.85f, 0}, "Ground"},
        {"towards a wall it reaches", wall, {0, 1, 0}, {0.65f, 1, 0}, "Wall"},
        {"towards a wall it stops 3 mm short of", wall, {0, 1, 0}, {0.597f, 1, 0}, ""},
        {"past the end of a wall", wall, {0, 1, 3}, {3, 1, 3}, ""},
        {"into a wall in a far cell", one("Far", {401.5f, 1, -300}, {1, 2, 4}), {400, 1, -300},
            {401, 1, -300}, "Far"},
        {"into a wall 60 m wide", one("Wide", {1.5f, 1, 0}, {1, 2, 60}), {0, 1, 0}, {2, 1, 0},
            "Wide"},
        {"across the whole grid", one("End", {100, 1, 0}, {1, 2, 1}), {0, 1, 0}, {200, 1, 0},
            "End"},
        {"to where a wall was moved", moved({1.5f, 1, 30}, {1.5f, 1, 0}), {0, 1, 0}, {1, 1, 0},
            "Moved"},
        {"to where a wall was moved from", moved({1.5f, 1, 0}, {1.5f, 1, 30}), {0, 1, 0}, {1, 1, 0},
            ""},
        {"towards a wall switched off",
            [](TestWorld& w) -> SceneObject* {
                box(w, "Off", {1.5f, 1, 0}, {1, 2, 4})
                    .getBehaviour<BoxCollider>()
                    ->setEnabled(false);
                return nullptr;
            },
            {0, 1, 0}, {1, 1, 0}, ""},
        {"through a box it carries",
            [](TestWorld& w) -> SceneObject* {
                SceneObject& mover = w.scene().createObject("Mover");
                SceneObject& held = w.scene().createObject("Held", &mover);
                held.setLocalPosition({0.8f, 1.0f, 0.0f});
                held.addBehaviour<BoxCollider>().size = glm::vec3(0.3f);
                return &mover;
            },
            {0, 1, 0}, {1, 1, 0}, ""},
        {"into another walker who walked into the way",
            [&](TestWorld& w) -> SceneObject* {
                ground(w);
                SceneObject& other = w.scene().createObject("Other");
                other.setPosition({1.6f, 0.01f, 12.0f});
                CharacterMover& mover = other.addBehaviour<CharacterMover>();
                w.scene().physics().syncTransforms();
                mover.move({0.0f, 0.0f, -12.0f});
                return nullptr;
            },
            {0, 0.91f, 0}, {1, 0.91f, 0}, "Other"},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SceneObject* ignore = c.build(w);
        // Shapes are where the last sync put them.
        w.scene().physics().syncTransforms();
        RayHit hit;
        const bool met
            = w.scene().physics().sweepCapsule(kRadius, kHeight, c.from, c.to, ignore, hit);
        EXPECT_EQ(met ? hit.object->name() : std::string(), c.meets);
    }
}

} // namespace
