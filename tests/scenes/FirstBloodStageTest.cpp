#include "StageWorld.h"

#include "characters/Bystander.h"
#include "characters/CriminalScript.h"
#include "characters/Woman.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/render/MeshRenderer.h"
#include "vehicles/AICarScript.h"
#include "vehicles/AICarSprawner.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

constexpr int kStageZeroScene = 2;

// Stage 0 as shipped: the mission's actors over the city street set.
struct FirstBlood : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(loadStage(w, kStageZeroScene)); }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

// One man is the target: his death wins, and every other figure on the street is a bystander
// whose death fails the mission. A figure added without a bystander's behaviour would count.
TEST_F(FirstBlood, KillingTheCriminalWinsAndKillingAnyoneElseFailsTheMission)
{
    const std::vector<std::string> figures = shootable(w);
    ASSERT_NE(std::find(figures.begin(), figures.end(), "/Criminal"), figures.end());
    ASSERT_GT(figures.size(), 1u);
    for (const std::string& path : figures) {
        expectKillEndsMission(kStageZeroScene, path, path == "/Criminal");
    }
}

// The set is shared by every stage in the street: a building moved for another stage must not
// hide this target's walk from this stage's vantage point, nor open the corner he escapes round.
TEST_F(FirstBlood, TheCriminalIsInSightFromTheVantagePointUntilHeTurnsTheCorner)
{
    clearFigures(w);
    SceneObject* set = w.scene().findPath("/CityStreet");
    ASSERT_NE(set, nullptr);

    struct Case {
        const char* waypoint;
        bool inSight;
    };
    const Case cases[] = {
        {"/ComeRoute/P0", true}, {"/ComeRoute/P1", true}, {"/ComeRoute/P2", true}, // where he stays
        {"/LeaveRoute/P0", true}, {"/LeaveRoute/P1", true},
        {"/LeaveRoute/P2", false}, // where he escapes
    };
    for (const Case& c : cases) {
        const glm::vec3 head
            = w.scene().findPath(c.waypoint)->position() + glm::vec3(0, kHeadAboveFeet, 0);
        const SceneObject* by = firstInSight(w, head);
        EXPECT_EQ(!by, c.inSight) << c.waypoint << (by ? " is hidden by " + by->name() : "");
        if (by) {
            EXPECT_TRUE(by->isDescendantOf(*set)) << by->name();
        }
    }
}

// The player stands on his vantage point: with nothing under him he would fall to the street,
// where the kiosk hides the target until he is past it.
TEST_F(FirstBlood, ThePlayerStaysOnHisVantagePoint)
{
    expectPlayerStaysOnVantagePoint(w);
}

// He walks round the kiosk and the buildings, never through them: each leg of his walk, from
// where he starts to the end of his approach and from there to the escape point, is clear at
// chest height.
TEST_F(FirstBlood, TheCriminalsRoutesPassThroughNothing)
{
    clearFigures(w);
    auto at = [&](const std::string& path) { return w.scene().findPath(path)->position(); };
    const std::vector<std::vector<std::string>> walks = {
        {"/Criminal", "/ComeRoute/P0", "/ComeRoute/P1", "/ComeRoute/P2"},
        {"/ComeRoute/P2", "/LeaveRoute/P0", "/LeaveRoute/P1", "/LeaveRoute/P2"},
    };
    for (const std::vector<std::string>& walk : walks)
        for (size_t leg = 1; leg < walk.size(); ++leg) {
            const SceneObject* met = chestMeets(w, at(walk[leg - 1]), at(walk[leg]));
            EXPECT_EQ(met, nullptr) << walk[leg - 1] << " to " << walk[leg] << " passes through "
                                    << (met ? met->name() : "");
        }
}

// He turns for his next waypoint a metre before he reaches it, so the path he walks cuts the
// corners of his routes: a waypoint close to a corner puts him through the wall. On his way he
// waits where the player sees his head.
TEST_F(FirstBlood, TheCriminalWalksRoundEverythingAndWaitsInSight)
{
    clearFigures(w, {"/Criminal"});
    SceneObject& criminal = *w.scene().findPath("/Criminal");
    const CriminalScript& script = *criminal.getBehaviour<CriminalScript>();
    const glm::vec3 eye = playerEye(w);
    const glm::vec3 escapePoint = w.scene().findPath("/LeaveRoute/P2")->position();
    auto escaped = [&] {
        return glm::distance(glm::vec2(criminal.position().x, criminal.position().z),
                   glm::vec2(escapePoint.x, escapePoint.z))
            < CriminalScript::kArrivalRadius;
    };
    bool waited = false;
    glm::vec3 last = criminal.position();
    // His whole walk takes under two minutes; past that he has lost his way.
    for (int frame = 0; frame < 120 * 60 && !escaped(); ++frame) {
        w.frames(1);
        const glm::vec3 now = criminal.position();
        const SceneObject* met = chestMeets(w, last, now, &criminal);
        ASSERT_EQ(met, nullptr) << "at " << now.x << ", " << now.z << " he walks through "
                                << met->name();
        last = now;
        if (script.isIdle && !waited) {
            waited = true;
            const glm::vec3 head = now + glm::vec3(0, kHeadAboveFeet, 0);
            RayHit hit;
            const bool hidden
                = w.scene().physics().raycast(eye, head - eye, glm::distance(eye, head), hit,
                      PhysicsWorld::RayTargets::NotMovers)
                && !hit.object->isDescendantOf(criminal);
            EXPECT_FALSE(hidden) << "where he waits he is hidden by " << hit.object->name();
        }
    }
    EXPECT_TRUE(waited);
    EXPECT_TRUE(escaped());
}

// A woman who stands talking has someone to talk to: another bystander close in front of her.
// One who talks to nobody, or with her back to her group, is a figure standing about.
TEST_F(FirstBlood, EveryWomanWhoTalksFacesSomeoneClose)
{
    constexpr float kTalkingDistance = 2.0f;
    constexpr float kFacingCosine = 0.7f; // within about 45 degrees of her forward
    const std::vector<Bystander*> bystanders = w.scene().findAllBehaviours<Bystander>();
    int talking = 0;
    for (Woman* woman : w.scene().findAllBehaviours<Woman>()) {
        if (woman->state != Woman::STATE_TALK)
            continue;
        ++talking;
        const SceneObject& her = woman->object();
        const bool facesSomeone
            = std::any_of(bystanders.begin(), bystanders.end(), [&](const Bystander* other) {
                  const glm::vec3 toOther = other->object().position() - her.position();
                  const float apart = glm::length(toOther);
                  return &other->object() != &her && apart < kTalkingDistance
                      && glm::dot(toOther / apart, her.forward()) > kFacingCosine;
              });
        EXPECT_TRUE(facesSomeone) << her.name() << " talks to nobody";
    }
    EXPECT_GT(talking, 0);
}

// The player tells the target by his red jacket: no bystander wears anything near it.
TEST_F(FirstBlood, NoBystanderWearsTheTargetsJacket)
{
    const Color jacket = colourOf(*w.scene().findPath("/Criminal"), kShirtMesh);
    int bystanders = 0;
    for (const std::string& path : shootable(w)) {
        SceneObject& figure = *w.scene().findPath(path);
        if (!figure.getBehaviour<Bystander>())
            continue;
        ++bystanders;
        const Color shirt = colourOf(figure, kShirtMesh);
        const float apart = glm::distance(
            glm::vec3(shirt.r, shirt.g, shirt.b), glm::vec3(jacket.r, jacket.g, jacket.b));
        EXPECT_GT(apart, 0.3f) << path;
    }
    EXPECT_GT(bystanders, 0);
}

// The player sees whom he shot by the clothes: the target falls in his red jacket, and lies
// there for the rest of the mission.
TEST_F(FirstBlood, TheCriminalFallsInHisJacketAndLiesThere)
{
    SceneObject& criminal = *w.scene().findPath("/Criminal");
    const Color jacket = colourOf(criminal, kShirtMesh);
    const Color trousers = criminal.findPath("Hips/Mesh")->getBehaviour<MeshRenderer>()->color;
    criminal.getBehaviour<DamageManager>()->ApplyDamage(1000, glm::vec3(0, 0, 1), 300, 0);

    const Ref<SceneObject> body(w.scene().findByName("figure_dead"));
    ASSERT_TRUE(body);
    EXPECT_EQ(colourOf(*body, kShirtMesh), jacket);
    EXPECT_EQ(body->findPath("Hips/Mesh")->getBehaviour<MeshRenderer>()->color, trousers);
    w.seconds(8.0f);
    EXPECT_TRUE(body);
}

} // namespace

namespace {

// Whether `o` is a traffic car or a part of one.
bool partOfACar(const SceneObject& o)
{
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at->compareTag(AICarSprawner::kCarTag))
            return true;
    return false;
}

// The street's traffic, from the start to the target's escape: at most five cars, the first 2 s
// in, each on its own lane wherever the player can make it out, and none ever between the
// player and the target's head.
TEST(FirstBloodTraffic, CarsDriveTheirLanesAndNeverHideTheTarget)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    std::string error;
    ASSERT_TRUE(w.engine->loadSceneFile(w.engine->sceneFile(2), 2, &error)) << error;
    const auto cars = [&] { return w.scene().findAllWithTag(AICarSprawner::kCarTag); };
    w.seconds(1.9f);
    EXPECT_TRUE(cars().empty());
    w.seconds(0.2f);
    EXPECT_EQ(cars().size(), 1u);

    // The front of the vantage building: nearer than that the road is out of sight below him.
    constexpr float kInSightFromZ = -38.0f;
    // The cars coming down appear at the route's far end and turn into their lane there, too
    // far away to be made out; they are in it by the waypoint before the end.
    const float turnedInByZ = w.scene().findPath("/Traffic/Route/P2")->position().z;
    // A car in its lane keeps within 30 cm of its line.
    constexpr float kLaneHalfWidth = 0.3f;
    const SceneObject& criminal = *w.scene().findPath("/Criminal");
    const glm::vec3 eye = playerEye(w);
    size_t most = 0;
    for (int frame = 0; frame < 75 * 60; ++frame) {
        w.frames(1);
        most = std::max(most, cars().size());
        ASSERT_LE(cars().size(), static_cast<size_t>(AICarSprawner::kMaxCars));
        for (SceneObject* car : cars()) {
            const AICarScript& driver = *car->getBehaviour<AICarScript>();
            const glm::vec3 at = car->position();
            const float lane = (driver.isUp ? AICarScript::kUpLane : AICarScript::kDownLane).x;
            if (at.z > kInSightFromZ && at.z < turnedInByZ) {
                ASSERT_NEAR(at.x, lane, kLaneHalfWidth) << car->name() << " at z " << at.z;
            }
        }
        const glm::vec3 head = criminal.position() + glm::vec3(0, kHeadAboveFeet, 0);
        RayHit hit;
        if (w.scene().physics().raycast(eye, head - eye, glm::distance(eye, head), hit,
                PhysicsWorld::RayTargets::NotMovers)) {
            ASSERT_FALSE(partOfACar(*hit.object)) << "a car hides him at " << head.z;
        }
    }
    EXPECT_EQ(most, static_cast<size_t>(AICarSprawner::kMaxCars));
}

} // namespace
