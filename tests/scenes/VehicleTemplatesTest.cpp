#include "TestWorld.h"

#include "engine/audio/AudioEmitter.h"
#include "engine/physics/RayHit.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

// The shipped train on its rails, heading +X, with a man's place marked on a carriage's roof.
struct ShippedTrain : ::testing::Test {
    ShippedTrain()
    {
        w.loadText(R"({"objects": [
          {"template": "train", "name": "Train", "position": [0, 0.45, 0], "rotation": [0, 90, 0],
           "components": [{"type": "TrainScript", "distanceTravel": 40, "timeToArive": 4}],
           "children": [{"name": "Carriage2", "children": [{"name": "Rider", "position": [0, 4.1, 3]}]}]}
        ]})");
        w.frames(2); // colliders take their poses at the first physics step
    }

    SceneObject& find(const std::string& path) { return *w.scene().findPath(path); }
    // What a level ray across the track, `along` metres ahead of Carriage2's centre and `height`
    // above the ground, meets first.
    std::string across(float along, float height)
    {
        const float x = find("/Train/Carriage2").position().x + along;
        RayHit hit;
        if (!w.scene().physics().raycast({x, height, -30}, {0, 0, 1}, 60, hit))
            return "nothing";
        return hit.object->name();
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST_F(ShippedTrain, CarriesItsRidersAlongAndSoundsItsOwnHorn)
{
    SceneObject& train = find("/Train");
    SceneObject& rider = find("/Train/Carriage2/Rider");
    const glm::vec3 seat = rider.position() - train.position();
    EXPECT_NEAR(glm::distance(seat, glm::vec3(-41.5f + 3.0f, 4.1f, 0)), 0.0f, 1e-4f);
    SceneObject* horn = w.scene().findWithTag("TrainHorn");
    ASSERT_NE(horn, nullptr);
    EXPECT_TRUE(horn->isDescendantOf(train));
    EXPECT_TRUE(horn->getBehaviour<AudioEmitter>()->isPlaying());
    w.seconds(5.0f);
    EXPECT_NEAR(glm::distance(train.position(), glm::vec3(40, 0.45f, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(rider.position() - train.position(), seat), 0.0f, 1e-4f);
}

// Heading +X, the train shows its right side to a ray going +Z. Carriage2's doorways are 6.5 m
// ahead of and behind its centre, 1.3 m wide, between 1.75 and 4.05 m above the ground, and
// face each other across it.
TEST_F(ShippedTrain, ShotsGoThroughTheDoorwaysAndMeetTheWallsAndTheRoof)
{
    struct Case {
        float along;
        float height;
        const char* first;
    };
    const Case cases[] = {
        {0.0f, 2.8f, "WallR_Middle"},
        {-6.5f, 2.8f, "nothing"},
        {6.5f, 3.0f, "nothing"},
        {6.5f, 4.3f, "LintelR_Front"},
        {0.0f, 1.6f, "Floor"},
        {8.6f, 2.8f, "WallR_Front"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(across(c.along, c.height), c.first) << "at " << c.along << ", " << c.height;
    RayHit hit;
    ASSERT_TRUE(w.scene().physics().raycast(
        find("/Train/Carriage2").position() + glm::vec3(0, 20, 0), {0, -1, 0}, 30, hit));
    EXPECT_EQ(hit.object->name(), "Roof");
    EXPECT_NEAR(hit.point.y, 4.55f, 1e-3f) << "a man stands on the roof 4.1 m above the rails";
}

TEST(ShippedHelicopter, WaitsWithItsRotorsTurningFlat)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(
        R"({"objects": [{"template": "helicopter", "name": "Helicopter", "rotation": [0, 90, 0]}]})");
    for (int i = 0; i < 7; ++i) {
        w.frames(1);
        const SceneObject& rotor = *w.scene().findPath("/Helicopter/Rotor/Blade_A");
        const SceneObject& tail = *w.scene().findPath("/Helicopter/TailRotor/Blade_B");
        // Blade_A is long along its y, Blade_B along its x.
        EXPECT_NEAR((rotor.rotation() * glm::vec3(0, 1, 0)).y, 0.0f, 1e-4f) << "the main rotor";
        EXPECT_NEAR((tail.rotation() * glm::vec3(1, 0, 0)).z, 0.0f, 1e-4f) << "the tail rotor";
    }
    EXPECT_EQ(w.scene().findPath("/Helicopter")->position(), glm::vec3(0));
}

} // namespace
