#include "StageWorld.h"

#include "characters/Enemy.h"
#include "characters/EnemyRunAway1.h"
#include "characters/EnemyRunningAway.h"
#include "characters/EnemySpawner.h"
#include "core/DamageManager.h"
#include "core/GameController.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

constexpr int kBigHitScene = 16;
// The walls' inner faces, on x and z alike.
constexpr float kWallInside = 149.7f;

// Stage 14 as shipped: the spawner's wanderers and the four runaways in the walled compound.
struct BigHit : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(loadStage(w, kBigHitScene)); }

    // Whether a head at `feet` is hidden from the player by anything but `man` himself.
    bool hidden(const glm::vec3& feet, const SceneObject& man)
    {
        const SceneObject* met = firstInSight(w, feet + glm::vec3(0, kHeadAboveFeet, 0));
        return met && met != &man && !met->isDescendantOf(man);
    }

    std::vector<SceneObject*> runaways()
    {
        std::vector<SceneObject*> found;
        for (EnemyRunAway1* r : w.scene().findAllBehaviours<EnemyRunAway1>())
            found.push_back(&r->object());
        for (EnemyRunningAway* r : w.scene().findAllBehaviours<EnemyRunningAway>())
            found.push_back(&r->object());
        return found;
    }

    std::vector<SceneObject*> wanderers()
    {
        std::vector<SceneObject*> found;
        for (Enemy* e : w.scene().findAllBehaviours<Enemy>())
            found.push_back(&e->object());
        return found;
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST_F(BigHit, ThePlayerStaysOnHisVantagePoint)
{
    expectPlayerStaysOnVantagePoint(w);
}

// Each runaway is in sight and in range from his start until he reaches the far gap; a little
// later he is behind the far wall and out of sight for good.
TEST_F(BigHit, TheRunawaysCrossTheYardInSightAndAreGoneThroughTheFarGap)
{
    const std::vector<SceneObject*> men = runaways();
    ASSERT_EQ(men.size(), 4u);
    for (int second = 0; second < 90; ++second) {
        for (SceneObject* man : men) {
            SCOPED_TRACE(man->name());
            const glm::vec3 feet = man->position();
            const float range = glm::distance(playerEye(w), feet);
            EXPECT_GE(range, 150.0f);
            EXPECT_LE(range, 500.0f);
            if (feet.z < kWallInside - 1.0f) {
                EXPECT_FALSE(hidden(feet, *man)) << "at " << feet.x << ", " << feet.z;
            }
        }
        w.seconds(1);
    }
    for (SceneObject* man : men) {
        SCOPED_TRACE(man->name());
        const glm::vec3 feet = man->position();
        EXPECT_GT(feet.z, 150.0f) << "through the gap";
        EXPECT_TRUE(hidden(feet, *man)) << "at " << feet.x << ", " << feet.z;
    }
}

// The spawner keeps eight wanderers about, all of them inside the walls and in range; the
// compound holds nobody else.
TEST_F(BigHit, EightWanderersAreKeptAboutInsideTheWallsAndInRange)
{
    const EnemySpawner* spawner = w.scene().findBehaviour<EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    for (int second = 0; second < 180; ++second) {
        w.seconds(1);
        for (SceneObject* man : wanderers()) {
            const glm::vec3 feet = man->position();
            EXPECT_LT(std::abs(feet.x), kWallInside) << man->name() << " at second " << second;
            EXPECT_LT(std::abs(feet.z), kWallInside) << man->name() << " at second " << second;
            EXPECT_NEAR(feet.y, 0.04f, 0.1f) << "on the yard";
            const float range = glm::distance(playerEye(w), feet);
            EXPECT_GE(range, 150.0f);
            EXPECT_LE(range, 500.0f);
        }
    }
    EXPECT_EQ(spawner->objectsNumber(), 8);
    EXPECT_EQ(wanderers().size(), 8u);
    EXPECT_EQ(w.scene().findAllBehaviours<DamageManager>().size(), 12u) << "and four runaways";
}

// Every man of the gang counts: the eighth kill wins, and killed wanderers are made anew.
TEST_F(BigHit, TheEighthKillWinsWhoeverTheyAre)
{
    w.seconds(30);
    GameController* mission = w.scene().findBehaviour<GameController>();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->criminalsToKill, 8);
    const std::vector<SceneObject*> men = runaways();
    for (int kill = 0; kill < 8; ++kill) {
        SceneObject* man = kill < 2 ? men[static_cast<size_t>(kill)] : wanderers().front();
        man->getBehaviour<DamageManager>()->ApplyDamage(1000, glm::vec3(0), 300, 0);
        EXPECT_EQ(mission->criminalsKilled, kill + 1);
        w.seconds(4);
    }
    EXPECT_TRUE(mission->resultShown());
}

} // namespace
