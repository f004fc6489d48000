#include "TestWorld.h"

#include "characters/OnlyStandingEnemy.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/ViewCamera.h"
#include "weapon/Bullet.h"
#include "weapon/Gun.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Counts the escapes posted on the bus.
class EscapeCounter : public Behaviour {
public:
    static constexpr const char* kClassName = "OnlyStandingEnemyTestListener";
    static void reflect(ClassBuilder<EscapeCounter>& c)
    {
        c.op("escaped", &EscapeCounter::escaped);
    }

    int escapes = 0;

    void escaped() { ++escapes; }
};

// A guard on her spot with the parts she relies on: her clip player and state animator, a mover,
// a ragdoll body on her hips and her damage handling.
struct Guard {
    explicit Guard(bool gameOverOnFire)
    {
        world.registry.add<EscapeCounter>();
        Scene& scene = world.scene();
        SceneObject& woman = scene.createObject("Guard");
        clips = &woman.addBehaviour<ClipPlayer>();
        animator = &woman.addBehaviour<StateAnimator>();
        mover = &woman.addBehaviour<CharacterMover>();
        hips = &scene.createObject("Hips", &woman).addBehaviour<PhysicsBody>();
        damage = &woman.addBehaviour<DamageManager>();
        enemy = &woman.addBehaviour<OnlyStandingEnemy>();
        enemy->isGameOverOnFire = gameOverOnFire;
        listener = &scene.createObject("Listener").addBehaviour<EscapeCounter>();
        world.center().AddObserver(*listener, "escaped");
        world.frames(1);
    }

    void shotHeard() { world.center().PostNotification(nullptr, "OnBulletFire"); }

    TestWorld world;
    ClipPlayer* clips = nullptr;
    StateAnimator* animator = nullptr;
    CharacterMover* mover = nullptr;
    PhysicsBody* hips = nullptr;
    DamageManager* damage = nullptr;
    OnlyStandingEnemy* enemy = nullptr;
    EscapeCounter* listener = nullptr;
};

TEST(OnlyStandingEnemy, SheIdlesHeldInHerPoseUntilSheDiesAsARagdoll)
{
    Guard g(false);
    EXPECT_TRUE(g.hips->isKinematic);
    EXPECT_EQ(g.clips->currentClip(), "Idle");
    g.damage->ApplyDamage(1000, glm::vec3(0.0f), 200.0f, 2);
    EXPECT_EQ(g.enemy->state, OnlyStandingEnemy::STATE_DIE);
    EXPECT_FALSE(g.hips->isKinematic);
    EXPECT_FALSE(g.clips->enabled());
    EXPECT_FALSE(g.animator->enabled());
    EXPECT_FALSE(g.mover->colliderEnabled());
}

// Only a living enemy set to end the game on a shot reports an escape, at every shot she hears.
TEST(OnlyStandingEnemy, AShotHeardAliveIsAnEscapeOnlyWhereSheIsSetToEndTheGameOnIt)
{
    struct Case {
        const char* what;
        bool gameOverOnFire;
        bool killedFirst;
        int escapes;
    };
    const Case cases[] = {
        {"one chance, alive", true, false, 2},
        {"one chance, dead", true, true, 0},
        {"a guard who stays put, alive", false, false, 0},
        {"a guard who stays put, dead", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Guard g(c.gameOverOnFire);
        if (c.killedFirst)
            g.damage->ApplyDamage(1000, glm::vec3(0.0f), 200.0f, 2);
        g.shotHeard();
        g.shotHeard();
        EXPECT_EQ(g.listener->escapes, c.escapes);
        EXPECT_EQ(g.enemy->state,
            c.killedFirst ? OnlyStandingEnemy::STATE_DIE : OnlyStandingEnemy::STATE_IDLE);
    }
}

// The shipped figure as the one-chance mastermind 450 m down the range, and the rifle aimed
// level at her from the height of the zone: the shot is announced when its bullet lands, so a
// killing shot is heard by the dead, and one that leaves her alive alerts her.
struct OneChance {
    OneChance()
    {
        world.registry.add<EscapeCounter>();
        world.loadText(R"({"objects": [
          {"name": "Ground", "tag": "ground", "scale": [400, 1, 2000], "position": [0, 0, 300],
           "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
          {"name": "GameController", "tag": "GameController",
           "components": [{"type": "GameController"}],
           "children": [{"name": "Details", "components": [{"type": "UiText"}]}]},
          {"template": "figure", "name": "Mastermind", "position": [0, 0, 450],
           "components": [{"type": "ClipPlayer"}, {"type": "OnlyStandingEnemy", "isGameOverOnFire": true}]},
          {"name": "Listener", "components": [{"type": "OnlyStandingEnemyTestListener"}]}
        ]})");
        Scene& scene = world.scene();
        controller = scene.findPath("/GameController")->getBehaviour<GameController>();
        controller->MissionDetailsText
            = scene.findPath("/GameController/Details")->getBehaviour<UiText>();
        listener = scene.findPath("/Listener")->getBehaviour<EscapeCounter>();
        world.center().AddObserver(*listener, "escaped");

        SceneObject& player = scene.createObject("Player");
        eye = &scene.createObject("FPSCamera", &player);
        camera = &eye->addBehaviour<ViewCamera>();
        SceneObject& model = scene.createObject("Rifle", &player);
        model.addBehaviour<ClipPlayer>().clipSet = "rifle";
        scene.createObject("Bolt", &model);
        scene.createObject("Magazine", &model);
        gun = &model.addBehaviour<Gun>();
        gun->NormalCamera = camera;
        gun->ZoomValue = 1.0f;
        SceneObject& round = scene.createObject("Round", &scene.templateHolder());
        // Aimed straight: the drop is the autoplay's to hold over for.
        round.addBehaviour<Bullet>().Gravity = 0.0f;
        gun->Bullets = &round;
        world.seconds(0.5f); // past the fire rate; colliders have their poses
    }

    // One shot from the height of `y`, then the result screen's time.
    void fireAt(float y)
    {
        eye->setPosition({0, y, 0});
        gun->Shoot();
        world.seconds(3.0f);
    }

    TestWorld world {LONGSHOT_SCENES_DIR};
    GameController* controller = nullptr;
    EscapeCounter* listener = nullptr;
    SceneObject* eye = nullptr;
    ViewCamera* camera = nullptr;
    Gun* gun = nullptr;
};

TEST(OnlyStandingEnemy, AtFourHundredAndFiftyMetresAHeadShotThatKillsHerWins)
{
    OneChance s;
    s.fireAt(1.72f);
    EXPECT_EQ(s.controller->criminalsKilled, 1);
    EXPECT_EQ(s.listener->escapes, 0);
    EXPECT_EQ(s.controller->MissionDetailsText->text.rfind("TARGET ELIMINATED", 0), 0u)
        << s.controller->MissionDetailsText->text;
}

TEST(OnlyStandingEnemy, ABodyShotThatLeavesHerAliveIsAnEscape)
{
    OneChance s;
    s.fireAt(1.3f);
    EXPECT_EQ(s.controller->criminalsKilled, 0);
    EXPECT_GT(s.world.scene().findPath("/Mastermind")->getBehaviour<DamageManager>()->hp, 0);
    EXPECT_EQ(s.listener->escapes, 1);
    EXPECT_EQ(s.controller->MissionDetailsText->text.rfind("TARGET ESCAPED", 0), 0u)
        << s.controller->MissionDetailsText->text;
}

} // namespace
