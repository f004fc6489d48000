/*
 * Loads shipped stages for the stage tests and answers what they ask about the figures, the walls
 * and the player's view. A test loads a stage first, and the other helpers then look objects up in
 * that world by path, tag or behaviour. Sight lines and shots start at the camera's current
 * position, so they follow wherever the player stands. The kill check is apart from this: it
 * builds a world of its own for each call.
 */
#include "StageWorld.h"

#include "core/DamageManager.h"
#include "core/HitZone.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <glm/geometric.hpp>

::testing::AssertionResult loadStage(TestWorld& world, int scene)
{
    std::string error;
    if (!world.engine->loadSceneFile(world.engine->sceneFile(scene), scene, &error))
        return ::testing::AssertionFailure() << error;
    world.frames(2);
    return ::testing::AssertionSuccess();
}

GameController& mission(TestWorld& world)
{
    return *world.scene().findWithTag("GameController")->getBehaviour<GameController>();
}

std::string pathOf(const SceneObject& o)
{
    // The parent's path is built first, and a root adds its name to an empty string: a Rider in
    // Carriage2 of Train gives "/Train/Carriage2/Rider", the form findPath takes.
    return (o.parent() ? pathOf(*o.parent()) : std::string()) + "/" + o.name();
}

std::vector<std::string> shootable(TestWorld& world)
{
    std::vector<std::string> paths;
    for (DamageManager* d : world.scene().findAllBehaviours<DamageManager>())
        paths.push_back(pathOf(d->object()));
    return paths;
}

void clearFigures(TestWorld& world, const std::vector<std::string>& keep)
{
    for (const std::string& path : shootable(world))
        if (std::find(keep.begin(), keep.end(), path) == keep.end())
            world.scene().findPath(path)->setActive(false);
    world.frames(1);
}

glm::vec3 playerEye(TestWorld& world)
{
    return world.scene().findPath("/Player/FPSmain/FPSCamera")->position();
}

SceneObject* firstInSight(TestWorld& world, const glm::vec3& point)
{
    const glm::vec3 eye = playerEye(world);
    RayHit hit;
    // The ray ends at the point, so whatever stands behind it does not count as hiding it. The
    // point must differ from the eye, or there is no direction to normalize.
    const bool met = world.scene().physics().raycast(eye, glm::normalize(point - eye),
        glm::distance(eye, point), hit, PhysicsWorld::RayTargets::NotMovers);
    return met ? hit.object : nullptr;
}

SceneObject* chestMeets(
    TestWorld& world, const glm::vec3& from, const glm::vec3& to, const SceneObject* walker)
{
    // Metres above his feet, and the capsule's size.
    constexpr float kChestAboveFeet = 1.2f;
    constexpr float kChestRadius = 0.3f;
    constexpr float kChestHeight = 1.0f;
    const glm::vec3 chest(0, kChestAboveFeet, 0);
    RayHit hit;
    return world.scene().physics().sweepCapsule(
               kChestRadius, kChestHeight, from + chest, to + chest, walker, hit)
        ? hit.object
        : nullptr;
}

Color colourOf(SceneObject& figure, const char* part)
{
    SceneObject* mesh = figure.findPath(part);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; the default
    // colour lets the test run on.
    EXPECT_NE(mesh, nullptr) << figure.name() << " has no " << part;
    return mesh ? mesh->getBehaviour<MeshRenderer>()->color : Color {};
}

void shootZone(TestWorld& world, SceneObject& part)
{
    HitZone* zone = part.getBehaviour<HitZone>();
    ASSERT_NE(zone, nullptr) << part.name();
    const glm::vec3 eye = playerEye(world);
    BulletHit hit;
    hit.ray.point = part.position();
    hit.ray.object = &part;
    hit.startPoint = eye;
    hit.direction = glm::normalize(part.position() - eye);
    hit.damage = 200;
    // The hit goes straight to the zone without a ray being cast, so nothing standing between the
    // eye and the part can stop it.
    zone->OnHit(hit);
}

void expectKillEndsMission(int scene, const std::string& path, bool counts)
{
    TestWorld world {LONGSHOT_SCENES_DIR};
    // A failed load leaves only this function, so a caller looping over figures goes on to the
    // next one.
    ASSERT_TRUE(loadStage(world, scene));
    world.scene().findPath(path)->getBehaviour<DamageManager>()->ApplyDamage(
        1000, glm::vec3(0, 0, 1), 300, 0);
    world.seconds(2.1f);
    const GameController& gc = mission(world);
    EXPECT_EQ(gc.MissionText->text, counts ? "ACCOMPLISHED" : "FAILED") << path;
    EXPECT_EQ(gc.MissionDetailsText->text, counts ? "TARGET ELIMINATED" : "You Killed Inocent")
        << path;
}

void expectPlayerStaysOnVantagePoint(TestWorld& world)
{
    SceneObject* player = world.scene().findWithTag("Player");
    ASSERT_NE(player, nullptr);
    const float vantage = player->position().y;
    EXPECT_GE(vantage, 15.0f);
    EXPECT_LE(vantage, 40.0f);
    world.seconds(10);
    EXPECT_NEAR(player->position().y, vantage, 0.03f);
}
