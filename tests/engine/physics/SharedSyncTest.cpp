// A crowd large enough that the physics world shares its sync among worker threads gives, frame
// by frame, the world a sync on one thread gives: the same poses, the same ray hits, the same
// ragdolls falling and crates landing among parked figures.

#include "TestWorld.h"

#include "app/StateHash.h"
#include "characters/CharacterSteps.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayHit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kPeople = 220;

// Rows of walking men and standing women on a wide floor, with crates dropped in among them.
std::string crowdText()
{
    std::string s = R"({"name": "Crowd", "objects": [
        {"name": "Floor", "position": [0, -0.5, 200], "scale": [80, 1, 500],
         "components": [{"type": "MeshRenderer"}, {"type": "MeshCollider"}]})";
    for (int i = 0; i < kPeople; ++i) {
        const bool man = i % 2 == 0;
        s += ",\n{\"template\": \"";
        s += man ? "bystander_man" : "bystander_woman";
        s += "\", \"name\": \"Person" + std::to_string(i) + "\", \"position\": [";
        s += std::to_string(-6 + 3 * (i % 5)) + ", 0, " + std::to_string(10 + 2 * (i / 5));
        s += "], \"rotation\": [0, " + std::to_string(i % 3 == 0 ? 180 : 0) + ", 0]}";
    }
    for (int i = 0; i < 4; ++i)
        s += ",\n{\"name\": \"Crate" + std::to_string(i) + "\", \"position\": ["
            + std::to_string(-3 + 3 * i) + ", 6, " + std::to_string(20 + 15 * i)
            + R"(], "scale": [0.6, 0.6, 0.6], "components": [{"type": "MeshRenderer"},
              {"type": "MeshCollider"}, {"type": "PhysicsBody", "mass": 20}]})";
    s += "]}";
    return s;
}

struct Crowd {
    explicit Crowd(int workers)
    {
        world.loadText(crowdText());
        world.scene().physics().setSyncWorkers(workers);
    }

    // The frame's state: the characters' poses, the crates' and what rays across the crowd
    // meet, to the bit.
    uint64_t frame(int index)
    {
        if (index == 40)
            for (int i = 0; i < kPeople; i += 23)
                CharacterSteps::SetKinematic(
                    *world.scene().findByName("Person" + std::to_string(i)), false);
        world.frames(1);
        StateHash hash;
        hash.addCharacters(&world.scene());
        for (int i = 0; i < 4; ++i) {
            const SceneObject& crate = *world.scene().findByName("Crate" + std::to_string(i));
            hash.addFloat(crate.position().y);
        }
        for (int k = 0; k < 12; ++k) {
            RayHit hit;
            const glm::vec3 from(-20.0f, 0.4f + 0.12f * static_cast<float>(k), 12.0f + 9.0f * k);
            if (world.scene().physics().raycast(
                    from, {1.0f, 0.0f, 0.03f}, 60.0f, hit, PhysicsWorld::RayTargets::NotMovers)) {
                hash.addText(hit.object->name());
                hash.addFloat(hit.distance);
                bodyHits += hit.object->name() != "Floor";
            }
        }
        return hash.value();
    }

    TestWorld world {LONGSHOT_SCENES_DIR};
    int bodyHits = 0;
};

TEST(SharedSync, ACrowdEndsTheSameOnOneThreadAndOnSeveral)
{
    Crowd alone(0);
    Crowd shared(3);
    for (int f = 0; f < 150; ++f)
        ASSERT_EQ(alone.frame(f), shared.frame(f)) << "frame " << f;
    // The scene did what it is for: rays met body parts, and crates fell among the people.
    EXPECT_GT(alone.bodyHits, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(alone.world.scene().findByName("Crate" + std::to_string(i))->position().y, 3.0f);
}

} // namespace
