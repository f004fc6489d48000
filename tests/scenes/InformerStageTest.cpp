#include "StageWorld.h"

#include "characters/Bystander.h"
#include "characters/GangsterWalkAway.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PointLight.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kStageOneScene = 3;
// Stage 1 as shipped: the informer and the centre's staff over the military centre set.
struct TheInformer : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(loadStage(w, kStageOneScene)); }

    SceneObject& informer() { return *w.scene().findPath("/Informer"); }
    glm::vec3 eye() { return playerEye(w); }
    // Where he stands now and every waypoint of his route, in walking order.
    std::vector<glm::vec3> walk()
    {
        std::vector<glm::vec3> points {informer().position()};
        for (const Ref<SceneObject>& p : informer().getBehaviour<GangsterWalkAway>()->runPositions)
            points.push_back(p->position());
        return points;
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

// One man is the target: his death wins, and every other figure is staff whose death fails the
// mission. A figure added without a bystander's behaviour would count as a kill.
TEST_F(TheInformer, KillingTheInformerWinsAndKillingAnyoneElseFailsTheMission)
{
    const std::vector<std::string> figures = shootable(w);
    ASSERT_NE(std::find(figures.begin(), figures.end(), "/Informer"), figures.end());
    ASSERT_GT(figures.size(), 1u);
    for (const std::string& path : figures) {
        expectKillEndsMission(kStageOneScene, path, path == "/Informer");
    }
}

// The scope, the drop and the lead matter between 150 and 500 m: all his walk lies there, and
// the player sees his head from every point of it but the last, inside the gate, where he has
// got away. Only the set may hide him.
TEST_F(TheInformer, HeWalksInRangeAndInSightUntilHeIsThroughTheGate)
{
    for (const std::string& path : shootable(w))
        if (path != "/Informer")
            w.scene().findPath(path)->setActive(false);
    w.frames(1);
    const std::vector<glm::vec3> points = walk();
    ASSERT_EQ(points.size(), 7u) << "where he starts and six waypoints";
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 head = points[i] + glm::vec3(0, kHeadAboveFeet, 0);
        const float range = glm::distance(eye(), head);
        EXPECT_GE(range, 150.0f);
        EXPECT_LE(range, 500.0f);
        RayHit hit;
        const bool hidden = w.scene().physics().raycast(eye(), glm::normalize(head - eye()), range,
                                hit, PhysicsWorld::RayTargets::NotMovers)
            && !hit.object->isDescendantOf(informer()) && hit.object != &informer();
        EXPECT_FALSE(hidden) << "hidden by " << (hidden ? hit.object->name() : "");
    }
}

// Let go, he walks the whole route and gets in: the mission is lost as an escape, within the
// time a player has to find him.
TEST_F(TheInformer, UnshotHeGetsInThroughTheGate)
{
    auto* gc = &mission(w);
    for (int second = 0; second < 120 && !gc->resultShown(); ++second)
        w.seconds(1);
    EXPECT_EQ(gc->MissionDetailsText->text, "TARGET ESCAPED");
    const glm::vec3 gate = walk().back();
    EXPECT_LT(glm::distance(informer().position(), gate), 2.0f);
}

// The renderer lights a scene with the eight point lights nearest the eye and leaves out the
// rest: a ninth lamp would put out one along his walk. Every lamp lights some of it.
TEST_F(TheInformer, EveryLampIsDrawnAndLightsHisWalk)
{
    constexpr size_t kLightsDrawn = 8;
    const std::vector<PointLight*> lamps = w.scene().findAllBehaviours<PointLight>();
    EXPECT_LE(lamps.size(), kLightsDrawn);
    const std::vector<glm::vec3> points = walk();
    for (const PointLight* lamp : lamps) {
        const glm::vec3 at = lamp->object().position();
        float nearest = 1e9f;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const glm::vec3 leg = points[i + 1] - points[i];
            const float along
                = std::clamp(glm::dot(at - points[i], leg) / glm::dot(leg, leg), 0.0f, 1.0f);
            nearest = std::min(nearest, glm::distance(at, points[i] + along * leg));
        }
        EXPECT_LT(nearest, lamp->range / 2) << pathOf(lamp->object());
    }
}

// The player stands on his vantage point, 15 to 40 m above the ground, and stays there.
TEST_F(TheInformer, ThePlayerStaysOnHisVantagePoint)
{
    expectPlayerStaysOnVantagePoint(w);
}

// The player tells the informer by the briefing's blue jacket: none of the staff wears it,
// on the body or the sleeves.
TEST_F(TheInformer, NoneOfTheStaffWearsTheInformersJacket)
{
    const Color jacket = colourOf(informer(), "Hips/Torso/Mesh");
    EXPECT_GT(jacket.b, jacket.r + 0.4f) << "the briefing's jacket is blue";
    int staff = 0;
    for (const std::string& path : shootable(w)) {
        SceneObject& figure = *w.scene().findPath(path);
        if (!figure.getBehaviour<Bystander>())
            continue;
        ++staff;
        for (const char* part :
            {"Hips/Torso/Mesh", "Hips/Torso/UpperArm_L/Mesh", "Hips/Torso/UpperArm_R/Mesh"}) {
            const Color worn = colourOf(figure, part);
            EXPECT_GT(glm::distance(glm::vec3(worn.r, worn.g, worn.b),
                          glm::vec3(jacket.r, jacket.g, jacket.b)),
                0.3f)
                << path << " " << part;
            EXPECT_LT(worn.b, worn.r + 0.15f) << path << " " << part << " is blue";
        }
    }
    EXPECT_GT(staff, 0);
}

} // namespace
