/*
 * Runs an EnemySpawner frame by frame in a small scene and checks where its copies stand, how many
 * may live at once, when it starts, and which scene texts are refused. The Spawner fixture builds
 * ground, template and spawner; a test then sets the spawner's fields and lets the world run.
 * Results are read from the spawner's own list, whose length counts the copies made so far, while
 * objectsNumber() counts those still alive. The last test uses no fixture and loads JSON text
 * instead.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/EnemySpawner.h"
#include "engine/physics/BoxCollider.h"

#include <set>
#include <string>

namespace {

// The height of 5 differs from the ground's 0, so a copy placed on the ground can be told from one
// left at the spawner's height.
const glm::vec3 kSpawnerAt {10, 5, 20};

// A spawner 5 m above open ground (its top at y 0) with one template to copy. Each test sets
// its fields before the first frame.
struct Spawner {
    explicit Spawner(bool withGround = true)
    {
        Scene& scene = world.scene();
        if (withGround) {
            SceneObject& ground = scene.createObject("Ground");
            // A box 1 m high centred at -0.5 has its top at exactly 0.
            ground.setPosition({0, -0.5f, 0});
            ground.addBehaviour<BoxCollider>().size = {600, 1, 600};
        }
        SceneObject& model = scene.createObject("Crate", &scene.templateHolder());
        SceneObject& box = scene.createObject("Spawner");
        box.setPosition(kSpawnerAt);
        spawner = &box.addBehaviour<EnemySpawner>();
        spawner->Objectman.emplace_back(&model);
        // With the player gate off the spawner works without a player in the scene; the test of
        // the gate turns it on again.
        spawner->PlayerEnter = false;
    }

    // Counts the entries emptied by dead copies too, so it never tells how many are alive.
    size_t made() const { return spawner->spawned().size(); }

    TestWorld world;
    EnemySpawner* spawner = nullptr;
};

// The exact sets of offsets expected on each axis: a missing value fails the test as much as one
// out of range.
struct AreaCase {
    glm::vec3 scale;
    std::set<int> dx;
    std::set<int> dz;
};

// The offsets are whole metres from -trunc(half a side) up to, not including, +trunc(half).
TEST(EnemySpawner, ItSpawnsOnTheGroundAtWholeOffsetsWithinItsArea)
{
    // A side of 7 has half 3.5, cut to 3, so -3 to 2; a side of 4 gives -2 to 1. A side of 1 has
    // half 0.5, cut to 0, which leaves offset 0 alone.
    const AreaCase cases[] = {
        {{1, 1, 1}, {0}, {0}},
        {{7, 1, 4}, {-3, -2, -1, 0, 1, 2}, {-2, -1, 0, 1}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.scale.x);
        Spawner s;
        s.spawner->object().setLocalScale(c.scale);
        s.spawner->TimeSpawn = 0.0f;
        // Far above the 300 frames run, so the cap cannot hold back a copy.
        s.spawner->MaxObject = 1000;
        // Each expected offset has to turn up at least once; more than 250 copies for at most six
        // values on an axis leave ample room for that.
        s.world.frames(300);
        ASSERT_GT(s.made(), 250u) << "one a frame";
        std::set<int> dx;
        std::set<int> dz;
        for (const Ref<SceneObject>& copy : s.spawner->spawned()) {
            ASSERT_TRUE(copy);
            const glm::vec3 at = copy->position() - kSpawnerAt;
            dx.insert(static_cast<int>(at.x));
            dz.insert(static_cast<int>(at.z));
            EXPECT_FLOAT_EQ(copy->position().y, 0.0f) << "on the ground";
            EXPECT_EQ(copy->rotation(), glm::quat(1, 0, 0, 0));
        }
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dz, c.dz);
    }
}

TEST(EnemySpawner, WithNoGroundBelowACopyStandsAtTheSpawnersHeight)
{
    Spawner s(false);
    // The default TimeSpawn is 3 s, so 3.5 s holds one spawn and ends well before a second.
    s.world.seconds(3.5f);
    ASSERT_EQ(s.made(), 1u);
    EXPECT_FLOAT_EQ(s.spawner->spawned()[0]->position().y, kSpawnerAt.y);
}

// Killed or removed copies free their places; the list keeps them as empty entries.
TEST(EnemySpawner, MaxObjectCapsTheCopiesAlive)
{
    Spawner s;
    s.spawner->MaxObject = 3;
    s.spawner->TimeSpawn = 0.5f;
    // Time enough for about twenty copies at 0.5 s each, so it is the cap that stops at three.
    s.world.seconds(10);
    EXPECT_EQ(s.made(), 3u);
    EXPECT_EQ(s.spawner->objectsNumber(), 3);
    s.spawner->spawned()[1]->destroy();
    s.world.frames(1);
    EXPECT_EQ(s.spawner->objectsNumber(), 2);
    s.world.seconds(0.6f);
    // The replacement is added at the end, making four entries, and entry 1 stays empty instead of
    // being filled again.
    EXPECT_EQ(s.made(), 4u);
    EXPECT_FALSE(s.spawner->spawned()[1]);
    s.world.seconds(5);
    EXPECT_EQ(s.spawner->objectsNumber(), 3);
}

// TimeSpawn is counted from the start; a spawner waiting for the player does not count it
// down meanwhile, so the player's coming after a long time brings one at once.
TEST(EnemySpawner, WaitingForThePlayerItSpawnsOnlyWithHimNear)
{
    Spawner s;
    s.spawner->PlayerEnter = true;
    // With a scale of 30 the player is too far at 31 m and near at 29 m, so the reach follows the
    // full scale, not half of it.
    s.spawner->object().setLocalScale({30, 1, 30});
    SceneObject& player = s.world.scene().createObject("Player");
    player.setTag("Player");
    player.setPosition(kSpawnerAt + glm::vec3(0, 0, 31));
    s.world.seconds(20);
    EXPECT_EQ(s.made(), 0u);
    EXPECT_FALSE(s.spawner->onActive());
    player.setPosition(kSpawnerAt + glm::vec3(0, 0, 29));
    s.world.frames(1);
    EXPECT_TRUE(s.spawner->onActive());
    EXPECT_EQ(s.made(), 1u);
    // Counted from the copy just made: 2.9 s is short of the 3 s interval, and the next 0.2 s
    // carries it past.
    s.world.seconds(2.9f);
    EXPECT_EQ(s.made(), 1u) << "then one every TimeSpawn";
    s.world.seconds(0.2f);
    EXPECT_EQ(s.made(), 2u);
}

TEST(EnemySpawner, WorkingForAllItSpawnsOnceTimeSpawnHasPassed)
{
    Spawner s;
    s.world.seconds(2.9f);
    EXPECT_EQ(s.made(), 0u);
    EXPECT_TRUE(s.spawner->onActive());
    s.world.seconds(0.2f);
    EXPECT_EQ(s.made(), 1u);
}

struct BadSpawner {
    const char* what;
    // JSON put straight after the component's type, so it is empty or starts with a comma.
    const char* fields;
    const char* message;
};

TEST(EnemySpawner, TheGameRefusesASpawnerWithNothingToSpawn)
{
    const BadSpawner cases[] = {
        {"no templates", "", "/S [EnemySpawner]: Objectman: names no template to spawn"},
        {"a gap", R"(, "Objectman": ["/Model", null])",
            "/S [EnemySpawner]: Objectman: entry 1 names no template"},
        {"no room", R"(, "Objectman": ["/Model"], "MaxObject": 0)",
            "/S [EnemySpawner]: MaxObject:"},
    };
    for (const BadSpawner& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        // The text stops inside the component, so that `fields` can follow; the closing brackets
        // then end the component, its list, the object, the object list and the scene.
        const std::string text = std::string(R"({"objects": [{"name": "Model"}, {"name": "S",
            "components": [{"type": "EnemySpawner")")
            + c.fields + "}]}]}";
        const std::string refusal = world.refusal(text);
        EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
    }
}

} // namespace
