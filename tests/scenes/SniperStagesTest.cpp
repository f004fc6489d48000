#include "StageWorld.h"

#include "characters/Bystander.h"
#include "characters/EnemySniper.h"
#include "characters/OnlyStandingEnemy.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/LabelText.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiButton.h"
#include "frontend/MenuController.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

// The two stages of a single marksman on the roofs, as shipped: the enemy sniper (stage 7) and
// the one-chance mastermind at the party (stage 19).
struct RoofStage {
    int scene;
    const char* target;
    // The colour the briefing's picture shows the target's shirt in.
    Color shirt;
};

const RoofStage kStages[] = {
    {9, "/Sniper", {0.94f, 0.94f, 0.94f, 1.0f}},
    {21, "/Mastermind", {0.63f, 0.0f, 0.0f, 1.0f}},
};

Color shirtOf(SceneObject& figure)
{
    SceneObject* mesh = figure.findPath("Hips/Torso/Mesh");
    return mesh ? mesh->getBehaviour<MeshRenderer>()->color : Color {};
}

// The player stands on his roof, 15 to 40 m up, for the whole stage. His rig starts a little
// above it and is set down on it as his view rises as much to its rest height: his eye holds
// still from the first frame, so the laser's end, placed then, stays in the middle of his view.
TEST(RoofStages, ThePlayerStandsOnHisVantagePointAndHisEyeHoldsStill)
{
    for (const RoofStage& stage : kStages) {
        SCOPED_TRACE(stage.scene);
        TestWorld w {LONGSHOT_SCENES_DIR};
        ASSERT_TRUE(loadStage(w, stage.scene));
        SceneObject* player = w.scene().findWithTag("Player");
        ASSERT_NE(player, nullptr);
        const glm::vec3 firstEye = playerEye(w);
        w.seconds(1);
        const glm::vec3 settled = player->position();
        EXPECT_GE(settled.y, 15.0f);
        EXPECT_LE(settled.y, 40.0f);
        RayHit below;
        ASSERT_TRUE(w.scene().physics().raycast(settled + glm::vec3(0, 0.5f, 0),
            glm::vec3(0, -1, 0), 2.0f, below, PhysicsWorld::RayTargets::NotMovers));
        EXPECT_EQ(below.object->name(), "Vantage");
        EXPECT_LT(below.distance, 0.55f) << "on the roof";
        w.seconds(8);
        EXPECT_LT(glm::distance(player->position(), settled), 0.03f);
        EXPECT_LT(glm::distance(playerEye(w), firstEye), 0.03f);
    }
}

// The target stands 150 to 500 m off and nothing hides his head from the vantage point.
TEST(RoofStages, TheTargetsHeadIsInSightAndInRange)
{
    for (const RoofStage& stage : kStages) {
        SCOPED_TRACE(stage.scene);
        TestWorld w {LONGSHOT_SCENES_DIR};
        ASSERT_TRUE(loadStage(w, stage.scene));
        SceneObject& target = *w.scene().findPath(stage.target);
        const glm::vec3 head = target.position() + glm::vec3(0, kHeadAboveFeet, 0);
        const float range = glm::distance(playerEye(w), head);
        EXPECT_GE(range, 150.0f);
        EXPECT_LE(range, 500.0f);
        RayHit hit;
        ASSERT_TRUE(w.scene().physics().raycast(playerEye(w), glm::normalize(head - playerEye(w)),
            range + 1.0f, hit, PhysicsWorld::RayTargets::NotMovers));
        EXPECT_TRUE(hit.object->isDescendantOf(target)) << hit.object->name();
    }
}

// He wears the briefing's colours and nobody else on the scene does.
TEST(RoofStages, OnlyTheTargetWearsTheBriefingsShirt)
{
    for (const RoofStage& stage : kStages) {
        SCOPED_TRACE(stage.scene);
        TestWorld w {LONGSHOT_SCENES_DIR};
        ASSERT_TRUE(loadStage(w, stage.scene));
        SceneObject& target = *w.scene().findPath(stage.target);
        EXPECT_EQ(shirtOf(target), stage.shirt);
        for (DamageManager* d : w.scene().findAllBehaviours<DamageManager>()) {
            if (&d->object() == &target)
                continue;
            EXPECT_TRUE(d->object().getBehaviour<Bystander>())
                << d->object().name() << ": everyone else is a bystander";
            const Color worn = shirtOf(d->object());
            EXPECT_GT(std::abs(worn.r - stage.shirt.r) + std::abs(worn.g - stage.shirt.g)
                    + std::abs(worn.b - stage.shirt.b),
                0.3f)
                << d->object().name();
        }
    }
}

// From the first frame the player sees him coming: the laser from his muzzle and his seconds
// on the HUD; his tone is on its loop.
TEST(RoofStages, TheSnipersLaserAndCountdownShowFromTheStart)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    ASSERT_TRUE(loadStage(w, 9));
    const EnemySniper* sniper = w.scene().findBehaviour<EnemySniper>();
    ASSERT_NE(sniper, nullptr);
    EXPECT_EQ(sniper->timeToKill, 30.0f);
    ASSERT_EQ(w.scene().lines().lines().size(), 1u);
    EXPECT_LT(glm::distance(w.scene().lines().lines().front().from,
                  w.scene().findPath("/Sniper/GunTip")->position()),
        0.01f);
    EXPECT_EQ(sniper->countdownText->text, "30");
    // The end of the laser, on the near plane in the middle of the player's view.
    const SceneObject& camera = *w.scene().findPath("/Player/FPSmain/FPSCamera");
    EXPECT_LT(
        glm::distance(sniper->playerPosStart, camera.position() + camera.forward() * 0.3f), 0.01f);
}

// At the party a guest's death fails the mission as any bystander's does.
TEST(RoofStages, KillingAPartyGuestFailsTheMission)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    ASSERT_TRUE(loadStage(w, 21));
    int guests = 0;
    for (Bystander* guest : w.scene().findAllBehaviours<Bystander>())
        guests += guest->object().activeInHierarchy();
    EXPECT_GE(guests, 8);
    w.scene().findPath("/Guest2")->getBehaviour<DamageManager>()->ApplyDamage(
        1000, glm::vec3(0.0f), 320.0f, 2);
    w.seconds(2.5f);
    const GameController* mission
        = w.scene().findWithTag("GameController")->getBehaviour<GameController>();
    EXPECT_EQ(mission->MissionDetailsText->text.rfind("You Killed Inocent", 0), 0u)
        << mission->MissionDetailsText->text;
    EXPECT_EQ(mission->criminalsKilled, 0);
}

// The last stage won, the result leads to the menu, which shows the campaign-complete briefing
// with nothing to start.
TEST(RoofStages, WinningTheLastStageFinishesTheCampaign)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.store.setInt("levelCleared", 19);
    w.store.setInt("currentStage", 19);
    // The mission was started from the menu, which was visited before it.
    LabelText::onStart(*w.engine) = false;
    ASSERT_TRUE(loadStage(w, 21));
    SceneObject& mastermind = *w.scene().findPath("/Mastermind");
    mastermind.getBehaviour<DamageManager>()->ApplyDamage(180, glm::vec3(0.0f), 322.0f, 2);
    EXPECT_EQ(mastermind.getBehaviour<OnlyStandingEnemy>()->state, OnlyStandingEnemy::STATE_DIE);
    w.seconds(2.5f);
    const GameController* mission
        = w.scene().findWithTag("GameController")->getBehaviour<GameController>();
    EXPECT_EQ(mission->MissionText->text, "ACCOMPLISHED");
    SceneObject* next = w.scene().findPath("/GameController/Canvas/ResultPanel/NextButton");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->getBehaviour<UiButton>()->click());
    w.frames(2);
    ASSERT_EQ(w.scene().index(), 1) << "the result button leads back to the menu";
    EXPECT_EQ(w.store.getInt("levelCleared", 0), 20);
    const MenuController* menu = w.scene().findBehaviour<MenuController>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title1Text->text, "Campaign");
    EXPECT_EQ(menu->title2Text->text, "Complete");
    const SceneObject* start = w.scene().findPath("/Menu/MissionPanel/Frame/StartButton");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->getBehaviour<UiButton>()->interactable);
}

} // namespace
