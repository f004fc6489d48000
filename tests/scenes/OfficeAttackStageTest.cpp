#include "StageWorld.h"

#include "characters/ParachuteEnemyScript.h"
#include "core/DamageManager.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

constexpr int kOfficeAttackScene = 13;
// Seconds in which all three have come down: the last drops 20 s in and falls 40 m at 4.9 m/s.
constexpr float kAllDown = 40.0f;

// Hears the men get away.
class EscapeListener : public Behaviour {
public:
    static constexpr const char* kClassName = "OfficeAttackStageTestListener";
    static void reflect(ClassBuilder<EscapeListener>& c)
    {
        c.op("escaped", &EscapeListener::escaped);
    }

    int escapes = 0;

    void escaped() { ++escapes; }
};

// Stage 11 as shipped, played without a shot: the helicopter drops its three men on the roof.
struct OfficeAttack : ::testing::Test {
    void SetUp() override
    {
        w.registry.add<EscapeListener>();
        std::string error;
        ASSERT_TRUE(w.engine->loadSceneFile(
            w.engine->sceneFile(kOfficeAttackScene), kOfficeAttackScene, &error))
            << error;
        listener = &w.scene().createObject("Listener").addBehaviour<EscapeListener>();
        w.center().AddObserver(*listener, "escaped");
    }

    std::vector<ParachuteEnemyScript*> men()
    {
        return w.scene().findAllBehaviours<ParachuteEnemyScript>();
    }
    glm::vec3 eye() { return playerEye(w); }

    // What the set puts between the eye and a man's head, or null.
    SceneObject* hides(ParachuteEnemyScript& man)
    {
        SceneObject* met
            = firstInSight(w, man.object().position() + glm::vec3(0, kHeadAboveFeet, 0));
        return met && met != &man.object() && !met->isDescendantOf(man.object()) ? met : nullptr;
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    EscapeListener* listener = nullptr;
};

// The player sees each of them all the way down, at the range the stage is built for, and each
// lands alive on the roof, where a landing is an escape: every surface there is "ground".
TEST_F(OfficeAttack, ThreeMenComeDownInSightOntoTheRoofAndEachLandingIsAnEscape)
{
    std::set<ParachuteEnemyScript*> seen;
    float nearest = 1e9f;
    float farthest = 0.0f;
    for (int frame = 0; frame < static_cast<int>(kAllDown * 60.0f); ++frame) {
        w.frames(1);
        if (frame % 30 != 0)
            continue;
        for (ParachuteEnemyScript* man : men()) {
            seen.insert(man);
            const float range = glm::distance(eye(), man->object().position());
            nearest = std::min(nearest, range);
            farthest = std::max(farthest, range);
            const float height = man->object().position().y;
            if (height > 26.0f) {
                SCOPED_TRACE(height);
                const SceneObject* cover = hides(*man);
                EXPECT_EQ(cover, nullptr) << cover->name();
            }
        }
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_GE(nearest, 150.0f);
    EXPECT_LE(farthest, 500.0f);
    for (ParachuteEnemyScript* man : men()) {
        const glm::vec3 at = man->object().position();
        EXPECT_FALSE(man->isDead);
        EXPECT_NEAR(at.y, 24.1f, 0.1f) << "on the roof deck";
        EXPECT_LT(std::abs(at.x), 19.7f);
        EXPECT_LT(std::abs(at.z - 260.0f), 19.7f);
    }
    EXPECT_GE(listener->escapes, 3);
}

} // namespace
