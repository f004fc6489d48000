#include "StageWorld.h"

#include "characters/Bystander.h"
#include "characters/GangsterScript.h"
#include "characters/Hostage.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kHostageScene = 5;
constexpr int kLethal = 1000;
// From the head's joint up to the centre of its sphere, in metres.
constexpr float kHeadCentre = 0.16f;

// Stage 3 as shipped: the gangster holding the woman on the mall's top floor.
struct SaveTheHostage : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(loadStage(w, kHostageScene)); }

    SceneObject& part(const std::string& path)
    {
        SceneObject* found = w.scene().findPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found ? *found : w.scene().rootObject(0);
    }
    glm::vec3 eye() { return part("/Player/FPSmain/FPSCamera").position(); }
    // The centre of a figure's head, where its hit zone's sphere is.
    glm::vec3 headOf(const std::string& figure)
    {
        return part(figure + "/Hips/Torso/Head").position() + glm::vec3(0, kHeadCentre, 0);
    }

    // What a ray from the eye through `point` meets first, or null.
    SceneObject* firstMet(const glm::vec3& point)
    {
        RayHit hit;
        const bool met = w.scene().physics().raycast(eye(), glm::normalize(point - eye()),
            glm::distance(eye(), point) + 1.0f, hit, PhysicsWorld::RayTargets::NotMovers);
        return met ? hit.object : nullptr;
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

float distanceToLine(const glm::vec3& p, const glm::vec3& from, const glm::vec3& to)
{
    const glm::vec3 d = glm::normalize(to - from);
    const glm::vec3 off = p - from;
    return glm::length(off - d * glm::dot(off, d));
}

// A kill of the gangster wins; a bullet in anyone else fails the mission as an innocent's death,
// the hostage included, even though he hears the shot and his own comes due.
TEST_F(SaveTheHostage, KillingHimWinsAndKillingHerOrAnyoneElseIsAnInnocentsDeath)
{
    std::vector<std::string> figures;
    for (DamageManager* d : w.scene().findAllBehaviours<DamageManager>())
        figures.push_back(d->object().name());
    EXPECT_EQ(figures.size(), 14u) << "the pair, four police and eight shoppers";
    for (const std::string& name : figures) {
        SCOPED_TRACE(name);
        TestWorld world {LONGSHOT_SCENES_DIR};
        ASSERT_TRUE(loadStage(world, kHostageScene));
        world.scene().findByName(name)->getBehaviour<DamageManager>()->ApplyDamage(
            kLethal, glm::vec3(0, 0, 1), 277, 0);
        // The rifle's report reaches everyone as the bullet lands.
        world.center().PostNotification(nullptr, "OnBulletFire");
        world.seconds(2.1f);
        const bool target = name == "Gangster";
        EXPECT_EQ(mission(world).MissionText->text, target ? "ACCOMPLISHED" : "FAILED");
        EXPECT_EQ(mission(world).MissionDetailsText->text,
            target ? "TARGET ELIMINATED" : "You Killed Inocent");
    }
}

// A shot that misses him: he kills her half a second after he hears it and the mission is lost.
TEST_F(SaveTheHostage, AMissHeHearsCostsTheHostage)
{
    w.center().PostNotification(nullptr, "OnBulletFire");
    w.seconds(0.6f);
    EXPECT_EQ(part("/Hostage").getBehaviour<Hostage>()->state, Hostage::STATE_DIE);
    w.seconds(2.1f);
    EXPECT_EQ(mission(w).MissionDetailsText->text, "TARGET LOST");
    EXPECT_EQ(part("/Gangster").getBehaviour<GangsterScript>()->state, GangsterScript::STATE_RUN);
}

// Released, she walks off along the top floor, in sight and inside the glass, not out of it.
TEST_F(SaveTheHostage, ReleasedSheWalksAlongTheFloorInsideTheGlass)
{
    part("/Gangster").getBehaviour<DamageManager>()->ApplyDamage(kLethal, {0, 0, 1}, 277, 2);
    const glm::vec3 from = part("/Hostage").position();
    w.seconds(3.0f);
    const glm::vec3 to = part("/Hostage").position();
    EXPECT_GT(glm::distance(from, to), 10.0f);
    EXPECT_FLOAT_EQ(to.y, from.y);
    EXPECT_GT(to.z, 280.5f) << "inside the glass";
    EXPECT_LT(to.z, 312.0f) << "short of the shops";
    EXPECT_GT(to.x, -39.0f) << "still in sight between the side walls";
}

// From the vantage point his head is the first thing on the line to it, through the top floor's
// glass, and that line passes her head and the mullions by more than a bullet's sway; his
// pistol is at her head; and he is within the level design's range, the player 15 to 40 m up on
// a roof.
TEST_F(SaveTheHostage, HisHeadIsInClearSightBesideHersAndHisPistolAtHerHead)
{
    const glm::vec3 his = headOf("/Gangster");
    SceneObject* met = firstMet(his);
    ASSERT_NE(met, nullptr);
    EXPECT_TRUE(met->isDescendantOf(part("/Gangster"))) << met->name();
    EXPECT_GT(distanceToLine(headOf("/Hostage"), eye(), his), 0.4f);
    for (const char* side : {"M6", "M7"}) {
        const std::string path = std::string("/MallTopFloor/Mall/Mullions/") + side;
        EXPECT_GT(std::abs(part(path).position().x - his.x), 1.0f) << side;
    }
    EXPECT_LT(glm::distance(part("/Gangster/Hips/Torso/UpperArm_R/LowerArm_R/Muzzle").position(),
                  headOf("/Hostage")),
        0.2f);

    const float range = glm::distance(eye(), his);
    EXPECT_GE(range, 150.0f);
    EXPECT_LE(range, 500.0f);
    SceneObject& player = part("/Player");
    EXPECT_GE(player.position().y, 15.0f);
    EXPECT_LE(player.position().y, 40.0f);
    RayHit under;
    ASSERT_TRUE(w.scene().physics().raycast(player.position() + glm::vec3(0, 0.5f, 0),
        glm::vec3(0, -1, 0), 2.0f, under, PhysicsWorld::RayTargets::NotMovers));
    EXPECT_EQ(under.object->name(), "Vantage");
}

// The police and the shoppers are far from the line of fire, and for as long as they walk and
// wait none comes near it or strays off his floor; none wears the gangster's yellow shirt.
TEST_F(SaveTheHostage, NoBystanderComesNearTheLineOfFireOrWearsHisShirt)
{
    const glm::vec3 his = headOf("/Gangster");
    const Color shirt = part("/Gangster/Hips/Torso/Mesh").getBehaviour<MeshRenderer>()->color;
    std::vector<std::pair<SceneObject*, float>> crowd;
    for (Bystander* b : w.scene().findAllBehaviours<Bystander>())
        crowd.emplace_back(&b->object(), b->object().position().y);
    ASSERT_EQ(crowd.size(), 12u);
    w.seconds(60.0f);
    for (const auto& [figure, floor] : crowd) {
        SCOPED_TRACE(figure->name());
        const glm::vec3 p = figure->position();
        EXPECT_NEAR(p.y, floor, 0.3f);
        EXPECT_GT(distanceToLine(p + glm::vec3(0, 1.7f, 0), eye(), his), 3.0f);
        const Color own = figure->findPath("Hips/Torso/Mesh")->getBehaviour<MeshRenderer>()->color;
        EXPECT_GT(
            glm::distance(glm::vec3(own.r, own.g, own.b), glm::vec3(shirt.r, shirt.g, shirt.b)),
            0.3f);
    }
}

} // namespace
