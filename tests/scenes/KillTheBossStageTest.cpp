#include "StageWorld.h"

#include "characters/GangsterCar.h"
#include "characters/GangsterIntoCar.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "engine/render/MeshRenderer.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Stage 15 as shipped: the boss waits for his getaway car on the heliport road.
constexpr int kScene = 17;
// Long enough for the car to come, pick him up and reach the helicopter.
constexpr float kGetawaySeconds = 90.0f;

struct Stage {
    Stage()
    {
        const ::testing::AssertionResult result = loadStage(w, kScene);
        loaded = result;
        EXPECT_TRUE(result);
    }

    SceneObject& boss() { return *w.scene().findPath("/Boss"); }
    GangsterIntoCar& behaviour() { return *boss().getBehaviour<GangsterIntoCar>(); }
    GangsterCar& car() { return *w.scene().findPath("/GetawayCar")->getBehaviour<GangsterCar>(); }
    GameController& mission() { return ::mission(w); }
    glm::vec3 eye() { return playerEye(w); }

    // Whether anything solid stands between the player's eye and `point`.
    bool hidden(const glm::vec3& point, std::string* by = nullptr)
    {
        RayHit hit;
        const glm::vec3 e = eye();
        const bool met = w.scene().physics().raycast(
            e, point - e, glm::distance(e, point) - 0.5f, hit, PhysicsWorld::RayTargets::NotMovers);
        if (met && by)
            *by = hit.object->name();
        return met;
    }

    void shoot(SceneObject& part) { shootZone(w, part); }

    TestWorld w {LONGSHOT_SCENES_DIR};
    bool loaded = false;
};

bool pinkish(const Color& c)
{
    return c.r > 0.8f && c.g > 0.5f && c.b > 0.5f && c.r - c.g > 0.2f;
}

// The one kill that counts is the boss's; a bystander's fails; the car takes bullets as any
// wall does.
TEST(KillTheBossStage, HisKillWinsABystandersFailsAndTheCarIsNoTarget)
{
    {
        Stage stage;
        ASSERT_TRUE(stage.loaded);
        EXPECT_EQ(stage.car().object().getBehaviourInChildren<DamageManager>(), nullptr);
        EXPECT_EQ(stage.car().object().getBehaviourInChildren<HitZone>(), nullptr);
        stage.shoot(*stage.boss().findPath("Man/Hips/Torso/Head"));
        stage.w.seconds(2.1f);
        EXPECT_EQ(stage.mission().criminalsKilled, 1);
        EXPECT_EQ(stage.mission().MissionDetailsText->text, "TARGET ELIMINATED");
    }
    Stage scene;
    ASSERT_TRUE(scene.loaded);
    for (DamageManager* d : scene.w.scene().findAllBehaviours<DamageManager>()) {
        SceneObject& figure = d->object();
        if (figure.name() == "Boss" || !d->enabled())
            continue;
        Stage again;
        std::string torso = "/";
        torso.append(figure.name()).append("/Hips/Torso");
        SceneObject* body = again.w.scene().findPath(torso);
        ASSERT_NE(body, nullptr) << figure.name();
        again.shoot(*body);
        again.w.seconds(2.1f);
        EXPECT_EQ(again.mission().MissionDetailsText->text, "You Killed Inocent") << figure.name();
    }
}

// He is found from the briefing, a pink jacket nobody else wears, from a vantage point 15 to
// 40 m up, 150 to 500 m away and in sight where he waits and where he gets in.
TEST(KillTheBossStage, HeIsInSightInRangeAndTheOnlyManInPink)
{
    Stage stage;
    ASSERT_TRUE(stage.loaded);
    const glm::vec3 eye = stage.eye();
    EXPECT_GE(eye.y - 1.6f, 15.0f);
    EXPECT_LE(eye.y - 1.6f, 40.0f);
    const Color jacket = colourOf(stage.boss(), "Man/Hips/Torso/Mesh");
    const Color trousers = colourOf(stage.boss(), "Man/Hips/UpperLeg_L/Mesh");
    EXPECT_TRUE(pinkish(jacket));
    for (DamageManager* d : stage.w.scene().findAllBehaviours<DamageManager>())
        if (d->object().name() != "Boss" && d->enabled()) {
            const Color shirt = colourOf(d->object(), "Hips/Torso/Mesh");
            EXPECT_FALSE(pinkish(shirt)) << d->object().name();
            EXPECT_NE(shirt, trousers) << d->object().name();
        }
    // Everyone else out of the way: only the set and the boss stand in the rays.
    for (DamageManager* d : stage.w.scene().findAllBehaviours<DamageManager>())
        if (d->enabled() && &d->object() != &stage.boss())
            d->object().setActive(false);
    stage.w.frames(1);
    for (const glm::vec3& feet :
        {stage.behaviour().start(), stage.behaviour().destination->position()}) {
        const float range = glm::distance(eye, feet);
        EXPECT_GE(range, 150.0f);
        EXPECT_LE(range, 500.0f);
        std::string by;
        EXPECT_FALSE(stage.hidden(feet + glm::vec3(0, kHeadAboveFeet, 0), &by))
            << "hidden by " << by;
    }
}

// The car comes out of the tunnel unseen, and its arrival tests compare distances from the world
// origin: a leg that did not run steadily toward it (to the pick-up) or away from it (to the
// getaway) would stop the car short of its point, or not at all. Unshot, he gets in beside it,
// and the car's getaway by the helicopter is his escape.
TEST(KillTheBossStage, TheCarComesUnseenStopsBesideHimAndGetsAwayToTheHelicopter)
{
    Stage stage;
    ASSERT_TRUE(stage.loaded);
    SceneObject& car = stage.car().object();
    EXPECT_TRUE(stage.hidden(car.position() + glm::vec3(0, 1.4f, 0))) << "it starts in sight";
    const glm::vec3 pickUp = stage.car().Waypoint1->position();
    const glm::vec3 getaway = stage.car().Waypoint2->position();
    float last = glm::length(car.position());
    bool steady = true;
    bool stopped = false;
    for (int i = 0; i < static_cast<int>(kGetawaySeconds * 60.0f)
         && stage.car().wayPoint() != GangsterCar::kArrived;
         ++i) {
        const int leg = stage.car().wayPoint();
        stage.w.frames(1);
        const float now = glm::length(car.position());
        // A car turning onto its new leg swings a metre or so before it runs straight.
        const bool turning
            = leg == GangsterCar::kToGetaway && glm::distance(car.position(), pickUp) < 2.0f;
        if (leg == GangsterCar::kToPickUp && !stage.car().waitingForHim())
            steady = steady && now <= last + 1e-3f;
        if (leg == GangsterCar::kToGetaway && !turning)
            steady = steady && now >= last - 1e-3f;
        last = now;
        if (stage.car().waitingForHim() && !stopped) {
            stopped = true;
            EXPECT_LT(glm::distance(car.position(), pickUp), 0.5f);
            EXPECT_LT(
                glm::distance(car.position(), stage.behaviour().destination->position()), 3.0f);
        }
    }
    EXPECT_TRUE(steady);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(stage.car().wayPoint(), GangsterCar::kArrived);
    EXPECT_FALSE(stage.boss().activeSelf()) << "he is in the car";
    EXPECT_LT(glm::distance(car.position(), getaway), 1.0f);
    const glm::vec3 helicopter = stage.w.scene().findPath("/Helicopter")->position();
    EXPECT_LT(glm::distance(car.position(), helicopter), 16.0f);
    stage.w.seconds(2.1f);
    EXPECT_EQ(stage.mission().MissionDetailsText->text, "TARGET ESCAPED");
}

} // namespace
