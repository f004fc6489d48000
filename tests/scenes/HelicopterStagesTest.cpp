#include "TestWorld.h"

#include "characters/killerScript.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "effects/CameraPlayController.h"
#include "engine/physics/RayHit.h"
#include "engine/render/MeshRenderer.h"
#include "weapon/Bullet.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kHeartShotScene = 7;
constexpr int kNightAttackScene = 15;

struct Stage {
    explicit Stage(int scene)
    {
        std::string error;
        loaded = w.engine->loadSceneFile(w.engine->sceneFile(scene), scene, &error);
        EXPECT_TRUE(loaded) << error;
        // The zones find their damage handling, the colliders their places.
        w.frames(2);
    }

    SceneObject& find(const std::string& path) { return *w.scene().findPath(path); }
    glm::vec3 eye() { return w.scene().findWithTag("Player")->findPath("FPSmain")->position(); }
    GameController& mission()
    {
        return *w.scene().findWithTag("GameController")->getBehaviour<GameController>();
    }
    // What a bullet's ray from `from` toward `to` meets first: bullets pass through movers.
    std::string firstMet(const glm::vec3& from, const glm::vec3& to)
    {
        RayHit hit;
        if (!w.scene().physics().raycast(from, to - from, glm::distance(from, to) + 1.0f, hit,
                PhysicsWorld::RayTargets::NotMovers))
            return "nothing";
        return hit.object->name();
    }
    // A bullet of `damage` in the zone on `part`, from the vantage point.
    void shoot(SceneObject& part, int damage)
    {
        HitZone* zone = part.getBehaviour<HitZone>();
        ASSERT_NE(zone, nullptr) << part.name();
        BulletHit hit;
        hit.ray.point = part.position();
        hit.ray.object = &part;
        hit.startPoint = eye();
        hit.direction = glm::normalize(part.position() - eye());
        hit.damage = damage;
        zone->OnHit(hit);
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    bool loaded = false;
};

Color jacketOf(SceneObject& figure)
{
    return figure.findPath("Hips/Torso/Mesh")->getBehaviour<MeshRenderer>()->color;
}

// The guard's heart stands proud of his chest: a bullet from in front of him meets it before
// anything else, one from behind meets his torso first.
TEST(HeartShotStage, ABulletFromTheFrontMeetsTheHeartFirstOneFromBehindTheTorso)
{
    Stage stage(kHeartShotScene);
    ASSERT_TRUE(stage.loaded);
    SceneObject& guard = stage.find("/Guard");
    SceneObject& heart = stage.find("/Guard/Hips/Torso/Heart");
    const glm::vec3 ahead = guard.forward();
    EXPECT_EQ(stage.firstMet(heart.position() + 3.0f * ahead, heart.position()), "Heart");
    EXPECT_EQ(stage.firstMet(heart.position() - 3.0f * ahead, heart.position()), "Torso");
}

TEST(HeartShotStage, OnlyAKillByTheHeartCountsAnyOtherFailsAtOnce)
{
    struct Case {
        const char* part;
        float wait;
        const char* result;
        const char* detail;
    };
    // The heavy rifle's bullet: lethal in the torso too. The heart rule fails at once; a
    // success shows 2 s after the kill.
    const Case cases[] = {
        {"/Guard/Hips/Torso/Heart", 2.1f, "ACCOMPLISHED", "TARGET ELIMINATED"},
        {"/Guard/Hips/Torso", 0.1f, "FAILED", "You Missed Heart"},
        {"/Guard/Hips/Torso/Head", 0.1f, "FAILED", "You Missed Heart"},
    };
    for (const Case& c : cases) {
        Stage stage(kHeartShotScene);
        ASSERT_TRUE(stage.loaded);
        stage.shoot(stage.find(c.part), 200);
        stage.w.seconds(c.wait);
        EXPECT_EQ(stage.mission().MissionText->text, c.result) << c.part;
        EXPECT_EQ(stage.mission().MissionDetailsText->text, c.detail) << c.part;
        EXPECT_EQ(stage.mission().criminalsKilled, c.result == std::string("FAILED") ? 0 : 1)
            << c.part;
    }
}

// The guard in the briefing's orange walks his loop round the lawn in front of the helicopter,
// which waits on its pad; the player sees him from a roof 25 m up, within the stage's range, and
// each lap he comes toward the player and waits there facing him.
TEST(HeartShotStage, TheGuardInOrangePatrolsBesideTheWaitingHelicopterInRange)
{
    Stage stage(kHeartShotScene);
    ASSERT_TRUE(stage.loaded);
    SceneObject& guard = stage.find("/Guard");
    const Color jacket = jacketOf(guard);
    EXPECT_GT(jacket.r, 0.8f);
    EXPECT_LT(jacket.b, 0.3f);
    RayHit under;
    const glm::vec3 feet = stage.w.scene().findWithTag("Player")->position();
    ASSERT_TRUE(stage.w.scene().physics().raycast(feet + glm::vec3(0, 0.5f, 0), {0, -1, 0}, 2.0f,
        under, PhysicsWorld::RayTargets::NotMovers));
    EXPECT_EQ(under.object->name(), "Building");
    EXPECT_GE(feet.y, 15.0f);
    EXPECT_LE(feet.y, 40.0f);
    SceneObject& helicopter = stage.find("/Helicopter");
    const glm::vec3 parked = helicopter.position();
    const killerScript& killer = *guard.getBehaviour<killerScript>();
    EXPECT_TRUE(killer.isHeartShoot);
    EXPECT_TRUE(killer.isMoving);
    EXPECT_TRUE(killer.isLoopingOrTooFro);
    EXPECT_EQ(killer.path->childCount(), 4u);
    bool facedThePlayer = false;
    for (int tenth = 0; tenth < 400; ++tenth) {
        stage.w.seconds(0.1f);
        const float range = glm::distance(stage.eye(), guard.position());
        EXPECT_GT(range, 150.0f);
        EXPECT_LT(range, 500.0f);
        EXPECT_LT(glm::distance(guard.position(), parked), 30.0f) << "beside the helicopter";
        const glm::vec3 toPlayer = glm::normalize(stage.eye() - guard.position());
        facedThePlayer = facedThePlayer || glm::dot(guard.forward(), toPlayer) > 0.95f;
    }
    EXPECT_TRUE(facedThePlayer);
    EXPECT_EQ(helicopter.position(), parked);
    EXPECT_EQ(stage.mission().criminalsKilled, 0);
}

// Three enemies in the briefing's crimson stand on the roof, each with 15 s to kill the player
// once alerted; the stage offers night vision, the full look, and needs all three kills.
TEST(NightAttackStage, ThreeEnemiesInCrimsonOnTheRoofUnderNightVision)
{
    Stage stage(kNightAttackScene);
    ASSERT_TRUE(stage.loaded);
    const std::vector<killerScript*> enemies = stage.w.scene().findAllBehaviours<killerScript>();
    ASSERT_EQ(enemies.size(), 3u);
    for (const killerScript* k : enemies) {
        SceneObject& enemy = k->object();
        EXPECT_FLOAT_EQ(k->ShootingTimer, 15.0f) << enemy.name();
        EXPECT_FALSE(k->isHeartShoot) << enemy.name();
        const Color jacket = jacketOf(enemy);
        EXPECT_GT(jacket.r, 3.0f * jacket.g) << enemy.name();
        RayHit under;
        ASSERT_TRUE(stage.w.scene().physics().raycast(enemy.position() + glm::vec3(0, 0.5f, 0),
            {0, -1, 0}, 1.0f, under, PhysicsWorld::RayTargets::NotMovers))
            << enemy.name();
        EXPECT_EQ(under.object->name(), "Block") << enemy.name() << " stands on the roof";
    }
    const CameraPlayController* aid = stage.w.scene().findBehaviour<CameraPlayController>();
    ASSERT_NE(aid, nullptr);
    EXPECT_EQ(aid->effectNumber, 0);
    EXPECT_EQ(aid->nightvissionType, 6);
    EXPECT_EQ(stage.mission().criminalsToKill, 3);
}

// The cabin circles for longer than any stage lasts (three minutes here, a whole lap and more):
// the player stands on its floor all the while, at the height he started, and sees the roof
// within the range the stage promises.
TEST(NightAttackStage, ThePlayerRidesTheCirclingCabinOnItsFloorTheWholeStage)
{
    Stage stage(kNightAttackScene);
    ASSERT_TRUE(stage.loaded);
    SceneObject& player = *stage.w.scene().findWithTag("Player");
    SceneObject& floor = stage.find("/Cabin/Floor");
    const float height = player.position().y;
    float farthest = 0.0f;
    for (int second = 0; second < 180; ++second) {
        stage.w.seconds(1.0f);
        const glm::vec3 feet = player.position();
        EXPECT_NEAR(feet.y, height, 0.05f) << "at " << second << " s";
        RayHit under;
        ASSERT_TRUE(stage.w.scene().physics().raycast(feet + glm::vec3(0, 0.5f, 0), {0, -1, 0},
            2.0f, under, PhysicsWorld::RayTargets::NotMovers))
            << "at " << second << " s";
        EXPECT_EQ(under.object, &floor) << "at " << second << " s";
        farthest
            = std::max(farthest, glm::distance(feet, floor.position() + glm::vec3(0, 0.1f, 0)));
        for (const killerScript* k : stage.w.scene().findAllBehaviours<killerScript>()) {
            const float range = glm::distance(stage.eye(), k->object().position());
            EXPECT_GT(range, 150.0f);
            EXPECT_LT(range, 500.0f);
        }
    }
    EXPECT_LT(farthest, 0.5f) << "he stays on his place on the floor";
}

} // namespace
