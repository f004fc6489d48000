/*
 * Checks which parts of a scene change a StateHash and that its folding is FNV-1a. Characters
 * builds a small scene with a walker, a target, a character below a plain object, an inactive
 * character and a prop. The table test hashes a new scene, applies one change, hashes again and
 * compares whether the value differs with what the row expects. The second test needs no scene and
 * feeds a float and texts straight into the hash.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "app/StateHash.h"
#include "core/DamageManager.h"
#include "engine/physics/CharacterMover.h"

#include <cmath>

namespace {

// A scene of characters of each kind the hash looks for, and things it must not look at.
struct Characters {
    Characters()
    {
        Scene& scene = world.scene();
        walker = &scene.createObject("Walker");
        walker->addBehaviour<CharacterMover>();
        arm = &scene.createObject("Arm", walker);
        hand = &scene.createObject("Hand", arm);
        target = &scene.createObject("Target");
        // The target has no mover, so the DamageManager alone has to make it count.
        target->addBehaviour<DamageManager>();
        target->setPosition({5, 0, 20});
        rig = &scene.createObject("Rig");
        body = &scene.createObject("Body", rig);
        body->addBehaviour<CharacterMover>();
        // On the vertical axis of the rig, so turning the rig by 90 degrees leaves this position
        // alone and shows up in the body's world rotation.
        body->setPosition({0, 15, 0});
        sleeper = &scene.createObject("Sleeper");
        sleeper->addBehaviour<CharacterMover>();
        // Inactive before the first hash, so neither hash of its row takes it in. The walker
        // differs: it drops out between the two hashes.
        sleeper->setActive(false);
        prop = &scene.createObject("Prop");
    }

    uint64_t hash()
    {
        // A new hash for each call: folding into a kept one would change the value even when the
        // scene stayed the same.
        StateHash h;
        h.addCharacters(&world.scene());
        return h.value();
    }

    TestWorld world;
    SceneObject* walker = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* target = nullptr;
    SceneObject* rig = nullptr;
    SceneObject* body = nullptr;
    SceneObject* sleeper = nullptr;
    SceneObject* prop = nullptr;
};

TEST(StateHash, EveryCharacterPoseCountsInSceneOrderAndNothingElse)
{
    struct Case {
        const char* change;
        void (*apply)(Characters&);
        bool counts;
    };
    const Case cases[] = {
        {"nothing", [](Characters&) {}, false},
        {"a walker moves by the smallest step",
            [](Characters& c) {
                // The next float above zero. A hash that rounded its values would miss it.
                c.walker->setPosition({std::nextafter(0.0f, 1.0f), 0, 0});
            },
            true},
        {"a hand of a walker turns",
            [](Characters& c) {
                // The hand has no component of its own and sits two levels below the walker, so
                // the poses of a character's whole subtree have to be folded in.
                c.hand->setEulerAngles({30, 0, 0});
            },
            true},
        {"a target turns",
            [](Characters& c) {
                c.target->setEulerAngles({0, 1, 0});
            },
            true},
        {"a character below a plain object moves",
            [](Characters& c) {
                c.body->setPosition({0, 15.5f, 0});
            },
            true},
        {"the plain parent of a character turns",
            [](Characters& c) {
                c.rig->setEulerAngles({0, 90, 0});
            },
            true},
        {"a walker goes inactive", [](Characters& c) { c.walker->setActive(false); }, true},
        {"a walker and a target swap places",
            [](Characters& c) {
                const glm::vec3 at = c.walker->position();
                c.walker->setPosition(c.target->position());
                c.target->setPosition(at);
            },
            true},
        {"an arm goes inactive", [](Characters& c) { c.arm->setActive(false); }, true},
        {"an inactive character moves",
            [](Characters& c) {
                c.sleeper->setPosition({1, 2, 3});
            },
            false},
        {"a prop moves and turns",
            [](Characters& c) {
                c.prop->setPosition({1, 2, 3});
                c.prop->setEulerAngles({10, 20, 30});
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Built anew for each row, so that an earlier change cannot hide or cause a difference.
        Characters scene;
        const uint64_t before = scene.hash();
        c.apply(scene);
        // The "nothing" row makes this check repeatability too: two hashes of an untouched scene
        // must agree.
        EXPECT_EQ(scene.hash() != before, c.counts);
    }
}

// FNV-1a over the bits: a replay recorded by one build can be checked by the next.
TEST(StateHash, FoldsTheBitsAsFnv1a)
{
    StateHash fresh;
    // With nothing folded in, the value is the 64-bit FNV-1a starting value.
    EXPECT_EQ(fresh.hex(), "cbf29ce484222325");
    StateHash one;
    one.addFloat(1.0f);
    EXPECT_EQ(one.hex(), "4b72477f9c5c2f98");
    // Texts carry their length: a mission text and a detail never run into each other.
    StateHash ab;
    ab.addText("ab");
    ab.addText("c");
    StateHash a;
    a.addText("a");
    a.addText("bc");
    EXPECT_NE(ab.value(), a.value());
}

} // namespace
