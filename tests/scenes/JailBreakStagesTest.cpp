#include "StageWorld.h"

#include "characters/PrisonerScript.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Ref.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

struct JailStage {
    const char* name;
    int scene;
};

// Stage 4 by night and stage 17 by day, in the jail yard.
const JailStage kJailStages[] = {{"Prisoneres", 6}, {"TheKillers", 19}};

void load(TestWorld& world, int scene)
{
    std::string error;
    ASSERT_TRUE(world.engine->loadSceneFile(world.engine->sceneFile(scene), scene, &error))
        << error;
}

std::vector<PrisonerScript*> runners(TestWorld& world)
{
    std::vector<PrisonerScript*> all = world.scene().findAllBehaviours<PrisonerScript>();
    std::erase_if(all, [](PrisonerScript* p) { return !p->object().activeInHierarchy(); });
    return all;
}

Color shirtOf(const SceneObject& prisoner)
{
    return prisoner.findChild("Hips")
        ->findChild("Torso")
        ->findChild("Mesh")
        ->getBehaviour<MeshRenderer>()
        ->color;
}

// The yard is where the scope, the drop and the lead matter, yet near enough for ten runners
// in the time: every runner, from the gate to the breach, is 80 to 200 m from the player's eye.
TEST(JailBreakStages, EveryRunnerIsWithinRangeOfTheWatchtowerAllHisWay)
{
    for (const JailStage& stage : kJailStages) {
        SCOPED_TRACE(stage.name);
        TestWorld w {LONGSHOT_SCENES_DIR};
        load(w, stage.scene);
        const glm::vec3 eye = playerEye(w);
        float nearest = 1e9f, farthest = 0.0f;
        for (int frame = 0; frame < 40 * 60; ++frame) {
            w.frames(1);
            for (PrisonerScript* p : runners(w)) {
                const float range = glm::distance(eye, p->object().position());
                nearest = std::min(nearest, range);
                farthest = std::max(farthest, range);
            }
        }
        EXPECT_GE(nearest, 80.0f);
        EXPECT_LE(farthest, 200.0f);
    }
}

// A runner who gets over the far side is simply gone, so he goes where the tower cannot see
// him: behind the wall south of the breach.
TEST(JailBreakStages, RunnersAreGoneOnlyOutOfTheTowersSight)
{
    for (const JailStage& stage : kJailStages) {
        SCOPED_TRACE(stage.name);
        TestWorld w {LONGSHOT_SCENES_DIR};
        load(w, stage.scene);
        const glm::vec3 eye = playerEye(w);
        std::map<PrisonerScript*, std::pair<Ref<SceneObject>, glm::vec3>> seen;
        int gone = 0;
        for (int frame = 0; frame < 40 * 60; ++frame) {
            w.frames(1);
            for (auto it = seen.begin(); it != seen.end();) {
                if (it->second.first) {
                    ++it;
                    continue;
                }
                // His head where he was last seen, a frame before he went.
                const glm::vec3 head = it->second.second + glm::vec3(0.0f, 1.7f, 0.0f);
                RayHit hit;
                EXPECT_TRUE(w.scene().physics().raycast(eye, glm::normalize(head - eye),
                    glm::distance(eye, head) - 0.5f, hit, PhysicsWorld::RayTargets::NotMovers))
                    << "gone in sight at " << head.x << ", " << head.z;
                ++gone;
                it = seen.erase(it);
            }
            for (PrisonerScript* p : runners(w))
                seen[p] = {Ref<SceneObject>(&p->object()), p->object().position()};
        }
        EXPECT_GT(gone, 5);
    }
}

// Among the killers run prisoners with no part in the break-out, never in the killers' orange:
// shooting one of them fails the mission, though his death is counted.
TEST(JailBreakStages, KillingAnInnocentPrisonerFailsTheKillers)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    load(w, 19);
    w.seconds(8.0f);
    std::vector<SceneObject*> killers, innocents;
    for (PrisonerScript* p : runners(w))
        (p->object().compareTag("people") ? innocents : killers).push_back(&p->object());
    ASSERT_FALSE(killers.empty());
    ASSERT_FALSE(innocents.empty());
    const Color orange = shirtOf(*killers.front());
    for (const SceneObject* innocent : innocents) {
        const Color shirt = shirtOf(*innocent);
        EXPECT_GT(std::abs(shirt.r - orange.r) + std::abs(shirt.g - orange.g)
                + std::abs(shirt.b - orange.b),
            0.5f);
    }

    killers.front()->getBehaviour<DamageManager>()->ApplyDamage(1000, glm::vec3(0, 0, 1), 150, 0);
    w.seconds(2.1f);
    EXPECT_EQ(mission(w).criminalsKilled, 1);
    EXPECT_FALSE(mission(w).resultShown()) << "a killer is one of the six";

    innocents.front()->getBehaviour<DamageManager>()->ApplyDamage(1000, glm::vec3(0, 0, 1), 150, 0);
    w.seconds(2.1f);
    EXPECT_EQ(mission(w).MissionText->text, "FAILED");
    EXPECT_EQ(mission(w).MissionDetailsText->text, "You Killed Inocent");
}

} // namespace
