#include "TestWorld.h"

#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/MeshRenderer.h"
#include "weapon/Bullet.h"

#include <gtest/gtest.h>

namespace {

// The shipped figure on open ground, as every mission uses it.
struct Figure : ::testing::Test {
    Figure()
    {
        w.loadText(R"({"objects": [
          {"name": "Ground", "tag": "ground", "scale": [400, 1, 2000], "position": [0, 0, 300],
           "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
          {"name": "GameController", "tag": "GameController", "components": [{"type": "GameController", "criminalsToKill": 5}]},
          {"template": "figure", "name": "Man", "position": [0, 0, 300]}
        ]})");
        w.frames(2); // colliders take their poses at the first physics step
        man = w.scene().findPath("/Man");
    }

    // A bullet fired level from 300 m in front of the man at the height of `y`.
    void fireAt(float y, float x = 0.0f, float waitSeconds = 1.0f)
    {
        SceneObject& shot = w.scene().createObject("Bullet");
        shot.setPosition({x, y, 0});
        Bullet& b = shot.addBehaviour<Bullet>();
        b.Gravity = 0; // aimed straight: the drop has its own test
        w.seconds(waitSeconds);
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    SceneObject* man = nullptr;
};

TEST_F(Figure, ARayMeetsTheHeadAndTheTorsoOfAMan300mAway)
{
    ASSERT_NE(man, nullptr);
    struct Case {
        float height;
        const char* part;
    };
    for (const Case c : {Case {1.72f, "Head"}, Case {1.3f, "Torso"}, Case {0.3f, "LowerLeg_L"}}) {
        RayHit hit;
        const float x = std::string(c.part) == "LowerLeg_L" ? -0.1f : 0.0f;
        ASSERT_TRUE(w.scene().physics().raycast(
            {x, c.height, 0}, {0, 0, 1}, 1000, hit, PhysicsWorld::RayTargets::NotMovers))
            << c.part;
        EXPECT_EQ(hit.object->name(), c.part);
        EXPECT_NEAR(hit.distance, 300, 0.5);
    }
}

TEST_F(Figure, ABulletToTheHeadKillsAndSwapsInTheDeadBody)
{
    fireAt(1.72f);
    auto* gc = w.scene().findPath("/GameController")->getBehaviour<GameController>();
    EXPECT_EQ(gc->criminalsKilled, 1);
    // The living man goes a second after his death; the dead body lies where he stood.
    w.seconds(1.5f);
    EXPECT_EQ(w.scene().findPath("/Man"), nullptr);
    SceneObject* dead = w.scene().findByName("figure_dead");
    ASSERT_NE(dead, nullptr);
    EXPECT_NEAR(dead->position().z, 300, 1.0);
}

// The player must see and hear that the bullet went in, even when the man lives on.
TEST_F(Figure, ABulletIntoALegThudsAndLeavesAPuffOfBlood)
{
    fireAt(0.3f, -0.1f, 0.45f); // 300 m at the bullet's 850 m/s: in after 0.35 s
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(man->getBehaviour<DamageManager>()->hp, 40) << "a bullet's 60 in the leg";

    SceneObject* puff = w.scene().findByName("blood_puff");
    ASSERT_NE(puff, nullptr);
    EXPECT_NEAR(puff->position().z, 300, 0.5);
    int drops = 0;
    for (size_t i = 0; i < puff->childCount(); ++i)
        drops += puff->child(i).activeSelf() && puff->child(i).getBehaviour<MeshRenderer>();
    EXPECT_GE(drops, 3);
    SceneObject* sound = w.scene().findByName("Hit Sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getBehaviour<AudioEmitter>()->clip.name, "flesh hit");

    w.seconds(1.0f);
    EXPECT_EQ(w.scene().findByName("blood_puff"), nullptr) << "gone within its second";
}

TEST_F(Figure, TheDeadBodyFallsAndComesToRestOnTheGround)
{
    SceneObject* deadTemplate = w.scene().findTemplate("figure_dead");
    ASSERT_NE(deadTemplate, nullptr);
    SceneObject& body = w.scene().instantiate(*deadTemplate, {5, 0.3f, 300}, glm::quat(1, 0, 0, 0));
    w.seconds(4.0f);
    SceneObject* torso = body.findPath("Hips/Torso");
    ASSERT_NE(torso, nullptr);
    // Lying on the ground, not standing and not sunk through it.
    EXPECT_LT(torso->position().y, 0.6f);
    EXPECT_GT(torso->position().y, 0.0f);
    auto* hips = body.findChild("Hips")->getBehaviour<PhysicsBody>();
    EXPECT_LT(glm::length(hips->velocity()), 0.2f);
}

} // namespace
