/*
 * Runs trains with people on or beside them and checks that each person keeps to the place, jacket
 * and range the stage needs. One test builds a small scene from text, to follow a dead body
 * through a full cycle of a repeating train; the other two load shipped scenes. They check the
 * figures as loaded and then let time run, using the same object pointers before and after.
 * Figures are told apart by the colour of their torso mesh.
 */
#include "TestWorld.h"

#include "characters/PeopleScript.h"
#include "characters/Woman.h"
#include "characters/killerScript.h"
#include "core/DamageManager.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/render/MeshRenderer.h"
#include "vehicles/TrainScript.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kTrainHijackScene = 14;
constexpr int kWeaponsTrainScene = 20;

void load(TestWorld& world, int scene)
{
    std::string error;
    // ASSERT_TRUE returns from this helper alone: after a failed load the frames are skipped, but
    // the calling test continues.
    ASSERT_TRUE(world.engine->loadSceneFile(world.engine->sceneFile(scene), scene, &error))
        << error;
    world.frames(2);
}

Color jacketOf(const SceneObject& figure)
{
    // A living figure and a dead body are both read through this chain, so both need a mesh under
    // Hips and Torso.
    const SceneObject* mesh = figure.findChild("Hips")->findChild("Torso")->findChild("Mesh");
    return mesh->getBehaviour<MeshRenderer>()->color;
}

float eyeDistanceTo(TestWorld& w, const SceneObject& o)
{
    // Measured in all three dimensions, so the player's height above the track counts towards the
    // range.
    return glm::distance(w.scene().findPath("/Player/FPSmain")->position(), o.position());
}

// A man shot on the roof of a running train: his dead body lies on that roof in his jacket,
// and it rides on with the carriage, also when a repeating train jumps back to its start. Left
// at the scene's root it would slide off the back; dragged by a roof moving under it, off the
// front.
TEST(TrainStages, AManKilledOnARunningTrainLiesOnItsRoofAndRidesOn)
{
    constexpr Color kJacket {0.08f, 0.2f, 0.47f, 1.0f};
    TestWorld w {LONGSHOT_SCENES_DIR};
    // The train covers 60 m in 6 s and starts again after a pause of 1 s, a cycle of 7 s. Its turn
    // of 90 degrees points the carriage's z axis along the world's x, the way it travels.
    w.loadText(R"({"objects": [
      {"name": "Ground", "tag": "ground", "scale": [2000, 1, 200],
       "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
      {"template": "train", "name": "Train", "position": [0, 0.45, 0], "rotation": [0, 90, 0],
       "components": [{"type": "TrainScript", "distanceTravel": 60, "timeToArive": 6,
         "isReInitialize": true, "timeToReinitialize": 1}],
       "children": [{"name": "Carriage2", "children": [
         {"template": "figure", "name": "Rider", "position": [0, 4.1, 2], "rotation": [0, 90, 0],
          "children": [{"name": "Hips", "children": [{"name": "Torso", "children": [
            {"name": "Mesh", "components": [{"type": "MeshRenderer", "color": [0.08, 0.2, 0.47]}]}
          ]}]}]}
       ]}]}
    ]})");
    w.seconds(1.0f);
    SceneObject& carriage = *w.scene().findPath("/Train/Carriage2");
    w.scene()
        .findPath("/Train/Carriage2/Rider")
        ->getBehaviour<DamageManager>()
        ->ApplyDamage(500, {}, 300.0f, 0);
    // The body is an object of its own and not the Rider, so its parent and its jacket both have
    // to be carried over from him.
    SceneObject* body = w.scene().findByName("figure_dead");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->parent(), &carriage);
    EXPECT_EQ(jacketOf(*body), kJacket);
    SceneObject& torso = *body->findPath("Hips/Torso");
    // On the roof (4.1 m up in the carriage's space, 2.9 m wide and 20 m long), every moment of
    // the run, the pause and the next run.
    for (int second = 1; second <= 9; ++second) {
        // With the second before the shot, these checks fall 2 to 10 s after loading, so they span
        // the jump back at about 7 s.
        w.seconds(1.0f);
        SCOPED_TRACE("after " + std::to_string(second) + " s, the train at "
            + std::to_string(w.scene().findPath("/Train")->position().x));
        // In the carriage's space the train's travel and turn drop out: a body at rest gives the
        // same point wherever the train is. The limits below then hold all along the track, with z
        // within 2 m of the Rider's own 2.
        const glm::vec3 onCarriage = carriage.inverseTransformPoint(torso.position());
        EXPECT_GT(onCarriage.y, 4.0f);
        EXPECT_LT(onCarriage.y, 4.8f);
        EXPECT_LT(std::abs(onCarriage.x), 1.5f);
        EXPECT_LT(std::abs(onCarriage.z - 2.0f), 2.0f);
    }
}

TEST(TrainStages, ThreeHijackersStandOnTheRoofAndInTheDoorsOfARepeatingTrain)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    load(w, kTrainHijackScene);
    const TrainScript* train = w.scene().findBehaviour<TrainScript>();
    ASSERT_NE(train, nullptr);
    EXPECT_TRUE(train->isReInitialize);
    SceneObject* horn = w.scene().findWithTag("TrainHorn");
    ASSERT_NE(horn, nullptr);
    EXPECT_TRUE(horn->isDescendantOf(train->object()));
    const std::vector<killerScript*> hijackers = w.scene().findAllBehaviours<killerScript>();
    ASSERT_EQ(hijackers.size(), 3u);
    SceneObject& carriage = *w.scene().findPath("/Train/Carriage2");
    int onTheRoof = 0;
    for (const killerScript* h : hijackers) {
        SCOPED_TRACE(h->object().name());
        EXPECT_FALSE(h->isMoving);
        EXPECT_EQ(h->object().parent(), &carriage);
        // The extra brackets keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(jacketOf(h->object()), (Color {0.08f, 0.2f, 0.47f, 1.0f}));
        // Local height is measured from the carriage, whose roof is 4.1 m up, so 4.0 separates the
        // man on top from the two in the doors.
        onTheRoof += h->object().localPosition().y > 4.0f ? 1 : 0;
    }
    EXPECT_EQ(onTheRoof, 1);
    // In range from where they come into sight to where they leave it.
    const SceneObject& rider = hijackers.front()->object();
    // The range is checked before each step, at 0, 5 and so on up to 55 s. One man stands for all
    // three, since they ride the same carriage.
    for (int second = 0; second < 60; second += 5) {
        SCOPED_TRACE("after " + std::to_string(second) + " s");
        EXPECT_GT(eyeDistanceTo(w, rider), 150.0f);
        EXPECT_LT(eyeDistanceTo(w, rider), 500.0f);
        w.seconds(5.0f);
    }
}

TEST(TrainStages, ThreeTerroristsPatrolThePlatformAndNoPassengerWearsTheirJacket)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    load(w, kWeaponsTrainScene);
    const TrainScript* train = w.scene().findBehaviour<TrainScript>();
    ASSERT_NE(train, nullptr);
    EXPECT_FALSE(train->isReInitialize);
    const std::vector<killerScript*> terrorists = w.scene().findAllBehaviours<killerScript>();
    ASSERT_EQ(terrorists.size(), 3u);
    // The first man's jacket is the reference for the other two and for the passengers, so the
    // stage's colour can change without changing this test.
    const Color jacket = jacketOf(terrorists.front()->object());
    std::vector<glm::vec3> start;
    for (const killerScript* t : terrorists) {
        EXPECT_TRUE(t->isMoving);
        EXPECT_FALSE(t->isLoopingOrTooFro) << "to and fro";
        EXPECT_EQ(jacketOf(t->object()), jacket);
        // Kept in the order of the terrorists, so that the same index below pairs each man with
        // his own start.
        start.push_back(t->object().position());
    }
    std::vector<const SceneObject*> passengers;
    for (const PeopleScript* man : w.scene().findAllBehaviours<PeopleScript>())
        passengers.push_back(&man->object());
    for (const Woman* woman : w.scene().findAllBehaviours<Woman>())
        passengers.push_back(&woman->object());
    // Without this the loop below would pass on a platform with no passengers.
    EXPECT_FALSE(passengers.empty());
    for (const SceneObject* p : passengers)
        EXPECT_NE(jacketOf(*p), jacket) << p->name();
    // They walk their beats on the platform (its top at y 1, x -70 to 70, z 246.5 to 253.5).
    w.seconds(20.0f);
    for (size_t i = 0; i < terrorists.size(); ++i) {
        const SceneObject& t = terrorists[i]->object();
        SCOPED_TRACE(t.name());
        // This is the straight line from his start to where he is after 20 s, not the length of
        // the way he walked.
        EXPECT_GT(glm::distance(t.position(), start[i]), 5.0f);
        EXPECT_NEAR(t.position().y, 1.0f, 0.1f);
        EXPECT_LT(std::abs(t.position().x), 70.0f);
        EXPECT_GT(t.position().z, 246.5f);
        EXPECT_LT(t.position().z, 253.5f);
        EXPECT_GT(eyeDistanceTo(w, t), 150.0f);
        EXPECT_LT(eyeDistanceTo(w, t), 500.0f);
    }
    // Together with the 20 s above this makes 40 s since loading; a train that does not repeat
    // stays where it arrived.
    w.seconds(20.0f);
    EXPECT_NEAR(train->object().position().x, 40.0f, 0.01f) << "the train has come in";
}

} // namespace
