#include "StageWorld.h"

#include "characters/GangsterOutOfCar.h"
#include "characters/GangsterOutOfCar_CAr.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The two stages where a car brings the red-haired courier, as shipped.
struct CourierStage {
    const char* name;
    int scene;
    bool chip;
};
const CourierStage kStages[] = {
    {"A Package (stage 6)", 8, false},
    {"Chip Destroy (stage 8)", 10, true},
};

constexpr float kCarSeconds = 40.0f;

struct Stage {
    explicit Stage(const CourierStage& s)
    {
        const ::testing::AssertionResult result = loadStage(w, s.scene);
        loaded = result;
        EXPECT_TRUE(result) << s.name;
    }

    SceneObject& courier() { return *w.scene().findPath("/Courier"); }
    GangsterOutOfCar& behaviour() { return *courier().getBehaviour<GangsterOutOfCar>(); }
    GangsterOutOfCar_CAr& car()
    {
        return *w.scene().findPath("/CourierCar")->getBehaviour<GangsterOutOfCar_CAr>();
    }
    GameController& mission() { return ::mission(w); }
    glm::vec3 eye() { return playerEye(w); }

    // Frames until the car has let him out; whether it did within kCarSeconds.
    bool driveIn()
    {
        for (int i = 0; i < static_cast<int>(kCarSeconds * 60.0f) && !car().arrived(); ++i)
            w.frames(1);
        return car().arrived() && courier().activeSelf();
    }

    void shoot(SceneObject& part) { shootZone(w, part); }

    TestWorld w {LONGSHOT_SCENES_DIR};
    bool loaded = false;
};

bool reddish(const Color& c)
{
    return c.r > 0.5f && c.r > 2.0f * c.g && c.r > 2.0f * c.b;
}

// Which of his parts a shot goes in decides the mission, and so does whom it hits: anyone else
// is a bystander.
TEST(CourierStages, HisKillWinsWhereTheStageAsksForItAndAnyOtherKillFails)
{
    struct Case {
        const char* part;
        bool chipStage;
        const char* result;
        const char* detail;
    };
    const Case cases[] = {
        {"/Courier/Man/Hips/Torso/Head", false, "ACCOMPLISHED", "TARGET ELIMINATED"},
        {"/Courier/Man/Hips/Torso", true, "FAILED", "TARGET Missed"},
        {"/Courier/Man/Hips/Torso/Head", true, "FAILED", "TARGET Missed"},
        {"/Courier/Man/Hips/CaseArm/CaseForearm/Case", true, "ACCOMPLISHED", "TARGET ELIMINATED"},
    };
    for (const CourierStage& s : kStages)
        for (const Case& c : cases) {
            if (c.chipStage != s.chip)
                continue;
            Stage stage(s);
            ASSERT_TRUE(stage.loaded && stage.driveIn()) << s.name;
            SceneObject* part = stage.w.scene().findPath(c.part);
            ASSERT_NE(part, nullptr) << s.name << " " << c.part;
            const glm::vec3 fellAt = stage.behaviour().manInChild->position();
            stage.shoot(*part);
            // His body lies where he fell, not where his root stands.
            SceneObject* body = stage.w.scene().findByName("courier_dead");
            ASSERT_NE(body, nullptr) << s.name;
            EXPECT_LT(glm::distance(body->findPath("Man")->position(), fellAt), 0.01f) << s.name;
            stage.w.seconds(2.1f);
            EXPECT_EQ(stage.mission().MissionText->text, c.result) << s.name << " " << c.part;
            EXPECT_EQ(stage.mission().MissionDetailsText->text, c.detail)
                << s.name << " " << c.part;
        }
    for (const CourierStage& s : kStages) {
        Stage stage(s);
        ASSERT_TRUE(stage.loaded);
        for (DamageManager* d : stage.w.scene().findAllBehaviours<DamageManager>()) {
            SceneObject& figure = d->object();
            if (figure.name() == "Courier" || !d->enabled())
                continue;
            Stage again(s);
            std::string torso = "/";
            torso.append(figure.name()).append("/Hips/Torso");
            SceneObject* body = again.w.scene().findPath(torso);
            ASSERT_NE(body, nullptr) << s.name << " " << figure.name();
            again.shoot(*body);
            again.w.seconds(2.1f);
            EXPECT_EQ(again.mission().MissionDetailsText->text, "You Killed Inocent")
                << s.name << " " << figure.name();
        }
    }
}

// Arrival at a waypoint compares distances from the world origin: a leg that does not run
// steadily toward it or away from it lets the car turn off long before the waypoint, or
// releases the courier in the wrong place.
TEST(CourierStages, TheCarReachesEachWaypointWhereItIsAndLetsHimOutBesideIt)
{
    // Metres short of a waypoint where an oblique leg may count it reached.
    constexpr float kEarly = 4.0f;
    for (const CourierStage& s : kStages) {
        Stage stage(s);
        ASSERT_TRUE(stage.loaded);
        SceneObject& route = *stage.car().Waypoints;
        int seen = 0;
        for (int i = 0; i < static_cast<int>(kCarSeconds * 60.0f) && !stage.car().arrived(); ++i) {
            stage.w.frames(1);
            if (stage.car().wayPoint() == seen || seen >= static_cast<int>(route.childCount()))
                continue;
            const glm::vec3 point = route.child(static_cast<size_t>(seen)).position();
            EXPECT_LT(glm::distance(stage.car().object().position(), point), kEarly)
                << s.name << " waypoint " << seen;
            seen = stage.car().wayPoint();
        }
        ASSERT_TRUE(stage.car().arrived()) << s.name;
        EXPECT_LT(glm::distance(stage.car().object().position(), stage.courier().position()), 3.0f)
            << s.name;
    }
}

// He is found from the briefing: red hair, which nobody else wears, from a vantage point 15 to
// 40 m up; he walks 150 to 500 m away, in sight where he leaves the car and at the van, and in
// the chip stage his case shows on his near side.
TEST(CourierStages, HeIsInSightInRangeAndTheOnlyRedHeadOnTheScene)
{
    for (const CourierStage& s : kStages) {
        Stage stage(s);
        ASSERT_TRUE(stage.loaded);
        const glm::vec3 eye = stage.eye();
        EXPECT_GE(eye.y - 1.6f, 15.0f) << s.name;
        EXPECT_LE(eye.y - 1.6f, 40.0f) << s.name;
        EXPECT_TRUE(reddish(colourOf(stage.courier(), "Man/Hips/Torso/Head/Hair"))) << s.name;
        for (DamageManager* d : stage.w.scene().findAllBehaviours<DamageManager>())
            if (d->object().name() != "Courier" && d->enabled()) {
                EXPECT_FALSE(reddish(colourOf(d->object(), "Hips/Torso/Head/Hair")))
                    << s.name << " " << d->object().name();
                EXPECT_NE(colourOf(d->object(), "Hips/Torso/Mesh"),
                    colourOf(stage.courier(), "Man/Hips/Torso/Mesh"))
                    << s.name << " " << d->object().name();
            }
        ASSERT_TRUE(stage.driveIn()) << s.name;
        const glm::vec3 start = stage.behaviour().manInChild->position();
        const glm::vec3 end = stage.behaviour().destination->position();
        // Everyone else out of the way: only the set and the courier stand in the rays.
        for (DamageManager* d : stage.w.scene().findAllBehaviours<DamageManager>())
            if (d->enabled() && &d->object() != &stage.courier())
                d->object().setActive(false);
        stage.w.frames(1);
        for (const glm::vec3& feet : {start, end}) {
            const float range = glm::distance(eye, feet);
            EXPECT_GE(range, 150.0f) << s.name;
            EXPECT_LE(range, 500.0f) << s.name;
            const glm::vec3 head = feet + glm::vec3(0, kHeadAboveFeet, 0);
            RayHit hit;
            const bool hidden = stage.w.scene().physics().raycast(eye, head - eye,
                glm::distance(eye, head) - 0.5f, hit, PhysicsWorld::RayTargets::NotMovers);
            EXPECT_FALSE(hidden) << s.name << " hidden by " << (hidden ? hit.object->name() : "");
        }
        if (!s.chip)
            continue;
        SceneObject& chip = *stage.courier().findPath("Man/Hips/CaseArm/CaseForearm/Case");
        RayHit hit;
        ASSERT_TRUE(stage.w.scene().physics().raycast(eye, chip.position() - eye,
            glm::distance(eye, chip.position()) + 1.0f, hit, PhysicsWorld::RayTargets::NotMovers))
            << s.name;
        EXPECT_EQ(hit.object, &chip) << s.name << " the case is behind " << hit.object->name();
    }
}

} // namespace
