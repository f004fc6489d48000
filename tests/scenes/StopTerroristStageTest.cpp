#include "StageWorld.h"

#include "characters/Bystander.h"
#include "characters/CriminalScript.h"
#include "characters/Woman.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

constexpr int kStopTerroristScene = 12;
// Stage 10 as shipped: the bomber and the crowd over the mall plaza set.
struct StopTerrorist : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(loadStage(w, kStopTerroristScene)); }

    glm::vec3 at(const std::string& path) { return w.scene().findPath(path)->position(); }
    glm::vec3 eye() { return playerEye(w); }

    // What hides a head at `feet` from the player, or null.
    SceneObject* hides(const glm::vec3& feet, const SceneObject* except = nullptr)
    {
        SceneObject* met = firstInSight(w, feet + glm::vec3(0, kHeadAboveFeet, 0));
        return met && !(except && met->isDescendantOf(*except)) ? met : nullptr;
    }

    std::vector<SceneObject*> bystanders()
    {
        std::vector<SceneObject*> found;
        for (Bystander* b : w.scene().findAllBehaviours<Bystander>())
            found.push_back(&b->object());
        return found;
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

// One man is the target: his death wins, and every other figure on the plaza is a bystander
// whose death fails the mission. A figure added without a bystander's behaviour would count.
TEST_F(StopTerrorist, KillingTheBomberWinsAndKillingAnyoneElseFailsTheMission)
{
    const std::vector<std::string> figures = shootable(w);
    ASSERT_NE(std::find(figures.begin(), figures.end(), "/Bomber"), figures.end());
    // The bomber in a crowd of thirty.
    EXPECT_EQ(figures.size(), 31u);
    for (const std::string& path : figures) {
        expectKillEndsMission(kStopTerroristScene, path, path == "/Bomber");
    }
}

// He comes out of the alley at the plaza's left end into sight, is in sight on his whole way
// across and where he waits before the doors, and is hidden by the porch where he escapes. What
// hides him is the set, never something of the mission. The range from the player's eye stays
// within the level design's 150 to 500 m.
TEST_F(StopTerrorist, TheBomberIsInSightAndInRangeFromTheAlleyToTheDoors)
{
    clearFigures(w);
    SceneObject* set = w.scene().findPath("/MallPlaza");
    ASSERT_NE(set, nullptr);
    struct Case {
        const char* where;
        bool inSight;
    };
    const Case cases[] = {
        {"/Bomber", false}, // in the alley
        {"/ComeRoute/P0", true}, {"/ComeRoute/P1", true}, {"/ComeRoute/P2", true},
        {"/ComeRoute/P3", true}, {"/ComeRoute/P4", true}, // where he waits
        {"/LeaveRoute/P0", true}, {"/LeaveRoute/P2", false}, // where he escapes
    };
    for (const Case& c : cases) {
        const SceneObject* hider = hides(at(c.where));
        EXPECT_EQ(hider == nullptr, c.inSight)
            << c.where << (hider ? " is hidden by " + hider->name() : "");
        if (hider) {
            EXPECT_TRUE(hider->isDescendantOf(*set)) << hider->name();
        }
        const float range = glm::distance(eye(), at(c.where));
        EXPECT_GE(range, 150.0f) << c.where;
        EXPECT_LE(range, 500.0f) << c.where;
    }
}

// The player stands on his vantage point, 15 to 40 m above the road as the level design has it.
TEST_F(StopTerrorist, ThePlayerStaysOnHisVantagePoint)
{
    expectPlayerStaysOnVantagePoint(w);
}

// Each leg of his walk, from the alley to the doors and on into the porch, is clear at chest
// height of the planters, trees, lamps, benches and the porch's walls.
TEST_F(StopTerrorist, TheBombersRoutesPassThroughNothing)
{
    clearFigures(w);
    const std::vector<std::vector<std::string>> walks = {
        {"/Bomber", "/ComeRoute/P0", "/ComeRoute/P1", "/ComeRoute/P2", "/ComeRoute/P3",
            "/ComeRoute/P4"},
        {"/ComeRoute/P4", "/LeaveRoute/P0", "/LeaveRoute/P1", "/LeaveRoute/P2"},
    };
    for (const std::vector<std::string>& walk : walks)
        for (size_t leg = 1; leg < walk.size(); ++leg) {
            const SceneObject* met = chestMeets(w, at(walk[leg - 1]), at(walk[leg]));
            EXPECT_EQ(met, nullptr) << walk[leg - 1] << " to " << walk[leg] << " passes through "
                                    << (met ? met->name() : "");
        }
}

// Walking alone, cutting his corners as he does, he goes round everything, waits in sight before
// the doors and escapes in the porch within two minutes.
TEST_F(StopTerrorist, TheBomberWalksRoundEverythingAndWaitsInSight)
{
    clearFigures(w, {"/Bomber"});
    SceneObject& bomber = *w.scene().findPath("/Bomber");
    const CriminalScript& script = *bomber.getBehaviour<CriminalScript>();
    const glm::vec3 escapePoint = at("/LeaveRoute/P2");
    auto escaped = [&] {
        return glm::distance(glm::vec2(bomber.position().x, bomber.position().z),
                   glm::vec2(escapePoint.x, escapePoint.z))
            < CriminalScript::kArrivalRadius;
    };
    bool waited = false;
    glm::vec3 last = bomber.position();
    for (int frame = 0; frame < 120 * 60 && !escaped(); ++frame) {
        w.frames(1);
        const glm::vec3 now = bomber.position();
        const SceneObject* met = chestMeets(w, last, now, &bomber);
        ASSERT_EQ(met, nullptr) << "at " << now.x << ", " << now.z << " he walks through "
                                << met->name();
        last = now;
        if (script.isIdle && !waited) {
            waited = true;
            const SceneObject* hider = hides(now, &bomber);
            EXPECT_EQ(hider, nullptr) << "where he waits he is hidden by " << hider->name();
        }
    }
    EXPECT_TRUE(waited);
    EXPECT_TRUE(escaped());
}

// A woman who stands talking has someone to talk to: another bystander close in front of her.
TEST_F(StopTerrorist, EveryWomanWhoTalksFacesSomeoneClose)
{
    constexpr float kTalkingDistance = 2.0f;
    constexpr float kFacingCosine = 0.7f; // within about 45 degrees of her forward
    const std::vector<SceneObject*> crowd = bystanders();
    int talking = 0;
    for (Woman* woman : w.scene().findAllBehaviours<Woman>()) {
        if (woman->state != Woman::STATE_TALK)
            continue;
        ++talking;
        const SceneObject& her = woman->object();
        const bool facesSomeone = std::any_of(crowd.begin(), crowd.end(), [&](SceneObject* other) {
            const glm::vec3 toOther = other->position() - her.position();
            const float apart = glm::length(toOther);
            return other != &her && apart < kTalkingDistance
                && glm::dot(toOther / apart, her.forward()) > kFacingCosine;
        });
        EXPECT_TRUE(facesSomeone) << her.name() << " talks to nobody";
    }
    EXPECT_GT(talking, 0);
}

// The player tells the bomber by his brown jacket and dark green trousers, as the briefing's
// picture shows them: no bystander's shirt is near either.
TEST_F(StopTerrorist, NoBystanderWearsTheBombersColours)
{
    SceneObject& bomber = *w.scene().findPath("/Bomber");
    const Color jacket = colourOf(bomber, "Hips/Torso/Mesh");
    const Color trousers = colourOf(bomber, "Hips/UpperLeg_L/Mesh");
    const auto apart = [](const Color& a, const Color& b) {
        return glm::distance(glm::vec3(a.r, a.g, a.b), glm::vec3(b.r, b.g, b.b));
    };
    const std::vector<SceneObject*> crowd = bystanders();
    ASSERT_EQ(crowd.size(), 30u);
    for (SceneObject* figure : crowd) {
        const Color shirt = colourOf(*figure, "Hips/Torso/Mesh");
        EXPECT_GT(apart(shirt, jacket), 0.3f) << figure->name();
        EXPECT_GT(apart(shirt, trousers), 0.3f) << figure->name();
    }
}

// The plaza is closed along the road by planters and benches and at its sides by buildings: for
// as long as the bomber walks, the crowd walks and stands on it and none strays onto the road.
TEST_F(StopTerrorist, TheCrowdStaysOnThePlaza)
{
    w.seconds(90.0f);
    for (SceneObject* figure : bystanders()) {
        const glm::vec3 p = figure->position();
        EXPECT_TRUE(p.x > -90 && p.x < 90 && p.z > 208 && p.z < 300)
            << figure->name() << " at " << p.x << ", " << p.z;
    }
}

} // namespace
