#include "TestWorld.h"

#include "core/DamageManager.h"
#include "engine/render/MeshRenderer.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

Color jacketOf(const SceneObject& figure)
{
    const SceneObject* mesh = figure.findChild("Hips")->findChild("Torso")->findChild("Mesh");
    return mesh->getBehaviour<MeshRenderer>()->color;
}

// A man shot on the roof of a running train: his dead body lies on that roof in his jacket,
// and it rides on with the carriage, also when a repeating train jumps back to its start. Left
// at the scene's root it would slide off the back; dragged by a roof moving under it, off the
// front.
TEST(TrainStages, AManKilledOnARunningTrainLiesOnItsRoofAndRidesOn)
{
    constexpr Color kJacket {0.08f, 0.2f, 0.47f, 1.0f};
    TestWorld w {LONGSHOT_SCENES_DIR};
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
    SceneObject* body = w.scene().findByName("figure_dead");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->parent(), &carriage);
    EXPECT_EQ(jacketOf(*body), kJacket);
    SceneObject& torso = *body->findPath("Hips/Torso");
    // On the roof (4.1 m up in the carriage's space, 2.9 m wide and 20 m long), every moment of
    // the run, the pause and the next run.
    for (int second = 1; second <= 9; ++second) {
        w.seconds(1.0f);
        SCOPED_TRACE("after " + std::to_string(second) + " s, the train at "
            + std::to_string(w.scene().findPath("/Train")->position().x));
        const glm::vec3 onCarriage = carriage.inverseTransformPoint(torso.position());
        EXPECT_GT(onCarriage.y, 4.0f);
        EXPECT_LT(onCarriage.y, 4.8f);
        EXPECT_LT(std::abs(onCarriage.x), 1.5f);
        EXPECT_LT(std::abs(onCarriage.z - 2.0f), 2.0f);
    }
}

} // namespace
