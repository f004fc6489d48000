/*
 * Plays two shipped stages through a TestWorld and checks what the player would meet in them. The
 * first wears down a car's health until it breaks open, then follows what it leaves behind: armed
 * men, flames and, a little later, no car. The second runs no time at all: it compares the jacket
 * and place of one killer with those of the crowd around him. Distances are taken from the
 * player's eye, jacket colours from the torso mesh.
 */
#include "StageWorld.h"

#include "characters/GangstersInACar.h"
#include "characters/PeopleScript.h"
#include "characters/Woman.h"
#include "characters/killerScript.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/render/MeshRenderer.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Scene indices, not stage numbers: the neighbouring stage tests load stage 7 as scene 9 and stage
// 11 as scene 13.
constexpr int kHighwayRampScene = 11;
constexpr int kCitySquareScene = 18;

Color jacketOf(const SceneObject& figure)
{
    // The figure must have the whole Hips/Torso/Mesh chain, since no link is checked for null.
    const SceneObject* mesh = figure.findChild("Hips")->findChild("Torso")->findChild("Mesh");
    return mesh->getBehaviour<MeshRenderer>()->color;
}

float eyeDistanceTo(TestWorld& w, const SceneObject& o)
{
    return glm::distance(w.scene().findPath("/Player/FPSmain")->position(), o.position());
}

TEST(KillerStages, ShotDownTheDealersCarBurnsAndLetsOutThreeArmedDealersInPink)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    ASSERT_TRUE(loadStage(w, kHighwayRampScene));
    GangstersInACar* car = w.scene().findBehaviour<GangstersInACar>();
    ASSERT_NE(car, nullptr);
    EXPECT_GT(eyeDistanceTo(w, car->object()), 150.0f);
    EXPECT_LT(eyeDistanceTo(w, car->object()), 500.0f);
    EXPECT_TRUE(w.scene().findAllBehaviours<killerScript>().empty());
    // Three seconds of play must cost the car no health, so the damage below starts from the full
    // 300.
    w.seconds(3.0f);
    DamageManager& health = *car->object().getBehaviour<DamageManager>();
    EXPECT_EQ(health.hp, 300);
    // Five bolt-rifle bullets in the body: the fifth destroys it.
    for (int i = 0; i < 5; ++i) {
        // Checked before each hit: after four, 300 - 4 * 60 = 60 is left and the car still holds;
        // the fifth brings it to 0.
        EXPECT_FALSE(car->hitted()) << "after " << i << " hits";
        health.ApplyDamage(60, {}, 300.0f, 0);
    }
    EXPECT_TRUE(car->hitted());
    // The dealers are looked for one frame after the last hit.
    w.frames(1);
    const std::vector<killerScript*> dealers = w.scene().findAllBehaviours<killerScript>();
    ASSERT_EQ(dealers.size(), 3u);
    for (const killerScript* d : dealers) {
        EXPECT_EQ(d->state, killerScript::STATE_NORMAL);
        EXPECT_FLOAT_EQ(d->ShootingTimer, 10.0f);
        EXPECT_NE(d->myGunTip.get(), nullptr);
        EXPECT_EQ(jacketOf(d->object()), (Color {0.9f, 0.35f, 0.59f, 1.0f}));
        EXPECT_LT(glm::distance(d->object().position(), car->object().position()), 3.0f);
    }
    EXPECT_NE(w.scene().findByName("Flames"), nullptr) << "its wreck burns";
    // Destroying the car is no kill in itself; the mission's count stays at zero with the dealers
    // alive.
    EXPECT_EQ(
        w.scene().findWithTag("GameController")->getBehaviour<GameController>()->criminalsKilled,
        0);
    // The car goes away during this wait, so every check that reads it or its health comes before.
    w.seconds(1.5f);
    EXPECT_EQ(w.scene().findBehaviour<GangstersInACar>(), nullptr)
        << "the car gives way to its wreck";
}

TEST(KillerStages, TheTerroristStandsAmongTwentyFiveBystandersNoneInHisJacket)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    ASSERT_TRUE(loadStage(w, kCitySquareScene));
    const std::vector<killerScript*> killers = w.scene().findAllBehaviours<killerScript>();
    // Asserted, not expected, because front() on an empty list is undefined.
    ASSERT_EQ(killers.size(), 1u);
    const killerScript& terrorist = *killers.front();
    EXPECT_FLOAT_EQ(terrorist.ShootingTimer, 8.0f);
    EXPECT_FALSE(terrorist.isMoving);
    EXPECT_GT(eyeDistanceTo(w, terrorist.object()), 150.0f);
    EXPECT_LT(eyeDistanceTo(w, terrorist.object()), 500.0f);
    const Color jacket = jacketOf(terrorist.object());
    std::vector<const SceneObject*> crowd;
    for (const PeopleScript* man : w.scene().findAllBehaviours<PeopleScript>())
        crowd.push_back(&man->object());
    for (const Woman* woman : w.scene().findAllBehaviours<Woman>())
        crowd.push_back(&woman->object());
    // Men and women are gathered by separate behaviours, so 25 is their sum.
    EXPECT_EQ(crowd.size(), 25u);
    for (const SceneObject* person : crowd) {
        EXPECT_NE(jacketOf(*person), jacket) << person->name();
        EXPECT_LT(glm::distance(person->position(), terrorist.object().position()), 40.0f)
            << person->name() << " is in his crowd";
    }
}

} // namespace
