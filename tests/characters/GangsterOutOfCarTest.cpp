/*
 * Follows a courier from the car that brings him to the van he escapes in, and checks the drive,
 * his walk, his escape and his death. The car keeps his root object hidden along its route and
 * shows it one frame after the last waypoint; from then on his model walks to the door while the
 * root stays where it is. The Delivery fixture builds both halves. Waypoints have to be added
 * before the first frame, and release() drives the route to its end for the tests that begin with
 * the walk.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/GangsterOutOfCar.h"
#include "characters/GangsterOutOfCar_CAr.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/physics/PhysicsBody.h"

#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace {

// Hears the courier get away.
class EscapeListener : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterOutOfCarTestListener";
    static void reflect(ClassBuilder<EscapeListener>& c)
    {
        c.op("escaped", &EscapeListener::escaped);
    }

    // A count and not a flag, since he escapes again on each frame he is near the door.
    int escapes = 0;

    void escaped() { ++escapes; }
};

// A car at the world origin facing +Z with a route of waypoints straight ahead, so that each
// leg runs away from the origin; the courier waits in it: his root (damage handling and
// behaviour) at (2, 0, 40), his walking model `Man` under it with a clip player and a ragdoll
// body on its hips, and the van's door, his destination, 10 m ahead of him.
struct Delivery {
    Delivery()
    {
        world.registry.add<EscapeListener>();
        Scene& scene = world.scene();
        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        listener = &holder.addBehaviour<EscapeListener>();
        // Subscribed before the first frame, so that no escape goes uncounted.
        world.center().AddObserver(*listener, "escaped");

        SceneObject& root = scene.createObject("Courier");
        root.setPosition({2, 0, 40});
        SceneObject& man = scene.createObject("Man", &root);
        clips = &man.addBehaviour<ClipPlayer>();
        // The body is kinematic while he lives and is let go at his death, which is how the tests
        // see him go limp.
        hips = &scene.createObject("Hips", &man).addBehaviour<PhysicsBody>();
        damage = &root.addBehaviour<DamageManager>();
        door = &scene.createObject("VanDoor");
        door->setPosition({2, 0, 50});
        courier = &root.addBehaviour<GangsterOutOfCar>();
        courier->manInChild = Ref<SceneObject>(&man);
        courier->Man1 = Ref<SceneObject>(&man);
        courier->destination = Ref<SceneObject>(door);

        route = &scene.createObject("Route");
        SceneObject& car = scene.createObject("Car");
        driver = &car.addBehaviour<GangsterOutOfCar_CAr>();
        driver->Waypoints = Ref<SceneObject>(route);
        // The car gets the root, not the model, so hiding it hides everything below it, and his
        // behaviour with it.
        driver->man = Ref<SceneObject>(&root);
    }

    void waypoint(const glm::vec3& at)
    {
        std::string name = "P";
        // Named by the number of children so far: P0, P1 and on. The car takes the points in the
        // order they were added.
        name.append(std::to_string(route->childCount()));
        SceneObject& p = world.scene().createObject(name, route);
        p.setPosition(at);
    }

    SceneObject& root() { return courier->object(); }
    // The model is what walks, so distances covered are measured on it; the root keeps its place.
    SceneObject& man() { return *courier->manInChild; }
    SceneObject& car() { return driver->object(); }
    void shoot() { world.center().PostNotification(nullptr, "OnBulletFire"); }

    // Frames until `done` holds, for at most `limit` seconds; the frames it took, or -1.
    int framesUntil(const std::function<bool()>& done, float limit = 30.0f)
    {
        // Asked before each frame, so the result is the number of frames run, and 0 if the
        // condition held already.
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            if (done())
                return i;
            world.frames(1);
        }
        // A condition met by the last frame still counts: with a limit of 10 s that gives 600, and
        // -1 if it never came.
        return done() ? static_cast<int>(limit * 60.0f) : -1;
    }

    // Drives the car to the end of its route.
    void release()
    {
        // A failed ASSERT leaves this helper but not the test that called it. Without waypoints
        // the car arrives on its first frame.
        ASSERT_GE(framesUntil([&] { return driver->arrived(); }), 0);
    }

    TestWorld world;
    GameController* controller = nullptr;
    EscapeListener* listener = nullptr;
    GangsterOutOfCar* courier = nullptr;
    GangsterOutOfCar_CAr* driver = nullptr;
    SceneObject* route = nullptr;
    SceneObject* door = nullptr;
    ClipPlayer* clips = nullptr;
    PhysicsBody* hips = nullptr;
    DamageManager* damage = nullptr;
};

TEST(GangsterOutOfCar, TheCarDrivesItsRouteWithHimHiddenAndShowsHimTheFrameAfterTheLastPoint)
{
    struct Case {
        const char* name;
        std::vector<glm::vec3> route;
    };
    // The points of the turn lie 5, about 9.8 and about 15.5 m from the origin. As these distances
    // grow, each one is reached by driving there and not by chance.
    const Case cases[] = {
        {"no route: released on the first frame", {}},
        {"one point", {{0, 0, 5}}},
        {"a turn, each leg away from the origin", {{0, 0, 5}, {4, 0, 9}, {4, 0, 15}}},
    };
    for (const Case& c : cases) {
        Delivery d;
        for (const glm::vec3& p : c.route)
            d.waypoint(p);
        const int last = static_cast<int>(c.route.size());
        // Hidden from the car's first frame until it has arrived.
        d.world.frames(1);
        // Stays set once he has been seen outside before the car arrived. The frame run just
        // before is needed because it is the car's first frame that hides him.
        bool releasedEarly = false;
        const int frames = d.framesUntil([&] {
            releasedEarly = releasedEarly || (d.root().activeSelf() && !d.driver->arrived());
            return d.driver->arrived();
        });
        ASSERT_GE(frames, 0) << c.name;
        EXPECT_FALSE(releasedEarly) << c.name;
        EXPECT_TRUE(d.root().activeSelf()) << c.name;
        // The index has moved past the last point, so it equals the number of points, 0 for no
        // route.
        EXPECT_EQ(d.driver->wayPoint(), last) << c.name;
        // An empty route has no last point to measure from.
        if (last > 0) {
            const glm::vec3 end = c.route.back();
            EXPECT_LT(glm::distance(d.car().position(), end), 0.6f) << c.name;
        }
        // It stands from now on.
        const glm::vec3 parked = d.car().position();
        d.world.seconds(2);
        EXPECT_EQ(d.car().position(), parked) << c.name;
    }
}

TEST(GangsterOutOfCar, TheCarReleasesHimOneFrameAfterReachingItsLastPoint)
{
    Delivery d;
    d.waypoint({0, 0, 3});
    // The last point is reached, but he is still hidden: letting him out takes the following
    // frame.
    ASSERT_GE(d.framesUntil([&] { return d.driver->wayPoint() == 1; }), 0);
    EXPECT_FALSE(d.root().activeSelf());
    EXPECT_FALSE(d.driver->arrived());
    d.world.frames(1);
    EXPECT_TRUE(d.root().activeSelf());
    EXPECT_TRUE(d.driver->arrived());
}

// Arrival compares distances from the world origin: a point as far from it as the car counts
// as reached wherever it is.
TEST(GangsterOutOfCar, AWaypointAsFarFromTheOriginAsTheCarCountsAsReached)
{
    Delivery d;
    // Car and point are both 20 m from the origin, one along z and one along x, and about 28 m
    // apart.
    d.car().setPosition({0, 0, 20});
    d.waypoint({20, 0, 0});
    d.world.frames(1);
    EXPECT_EQ(d.driver->wayPoint(), 1);
    // Shows that the car was not driven there: the point counted as reached from where it stood.
    EXPECT_GT(glm::distance(d.car().position(), glm::vec3(20, 0, 0)), 20.0f);
}

TEST(GangsterOutOfCar, HeWalksToTheVanAsHisModelHurriesAfterAShotAndEscapesThere)
{
    Delivery d;
    d.release();
    // Both places are taken after the release, when the walk begins.
    const glm::vec3 rootAt = d.root().position();
    const glm::vec3 from = d.man().position();
    d.world.seconds(2);
    // 2 m in 2 s is 1 m a second; after the shot he covers 2 m in a single second, twice as fast,
    // with the same clip.
    EXPECT_NEAR(glm::distance(d.man().position(), from), 2.0f, 0.05f);
    EXPECT_TRUE(d.clips->isPlaying("walk"));
    d.shoot();
    EXPECT_TRUE(d.courier->alerted());
    const glm::vec3 hurried = d.man().position();
    d.world.seconds(1);
    EXPECT_NEAR(glm::distance(d.man().position(), hurried), 2.0f, 0.05f);
    EXPECT_TRUE(d.clips->isPlaying("walk"));
    EXPECT_EQ(d.root().position(), rootAt);
    // He has gone about 4 of his 10 m, so the door is still some 6 m off and no escape may have
    // been counted.
    EXPECT_EQ(d.listener->escapes, 0);
    // The remaining way takes about 3 s at 2 m a second, well within the 10 s allowed.
    ASSERT_GE(d.framesUntil([&] { return d.listener->escapes > 0; }, 10.0f), 0);
    EXPECT_LT(glm::distance(d.man().position(), d.door->position()), 1.0f);
    // He circles the door and escapes again on every frame he is near it.
    const int first = d.listener->escapes;
    d.world.frames(3);
    EXPECT_GT(d.listener->escapes, first);
}

TEST(GangsterOutOfCar, DeadHeLiesLimpAndNeverEscapesThoughHisBodyLiesByTheDoor)
{
    Delivery d;
    d.release();
    // Placed 1.5 m from the door: alive he would be within a metre of it in about half a second,
    // so three seconds without an escape are due to his death.
    d.man().setPosition(d.door->position() + glm::vec3(0, 0, -1.5f));
    EXPECT_TRUE(d.hips->isKinematic);
    // Called directly, leaving out the damage handling, which the next test goes through.
    d.courier->OnDie();
    EXPECT_TRUE(d.courier->dead());
    EXPECT_FALSE(d.hips->isKinematic);
    // With its clip player off, no animation poses the model against the loose body.
    EXPECT_FALSE(d.clips->enabled());
    const glm::vec3 lying = d.man().position();
    d.world.seconds(3);
    EXPECT_EQ(d.man().position(), lying);
    EXPECT_EQ(d.listener->escapes, 0);
}

// His damage handling decides by the chip rule whether his death counts.
TEST(GangsterOutOfCar, WithAChipOnlyAChipHitCountsHisDeath)
{
    struct Case {
        const char* name;
        bool isChipShoot;
        int damage;
        int counted;
    };
    // With the chip rule on, a hit of 200 kills him without counting; kZoneKillDamage marks a hit
    // on the chip and counts. With the rule off, the body hit counts as well.
    const Case cases[] = {
        {"no chip, body hit", false, 200, 1},
        {"chip, body hit", true, 200, 0},
        {"chip, chip hit", true, DamageManager::kZoneKillDamage, 1},
    };
    for (const Case& c : cases) {
        Delivery d;
        d.courier->isChipShoot = c.isChipShoot;
        d.release();
        d.damage->ApplyDamage(c.damage, glm::vec3(0), 300.0f, 0);
        // He dies in all three cases; the difference is in the controller's count alone.
        EXPECT_TRUE(d.courier->dead()) << c.name;
        EXPECT_EQ(d.controller->criminalsKilled, c.counted) << c.name;
    }
}

TEST(GangsterOutOfCar, ASceneWithoutHisModelHisDestinationOrTheCarsPassengerIsRefused)
{
    // Builds a scene with a door and a courier whose component is left open for `fields`, which
    // therefore has to start with a comma.
    const auto courier = [](const std::string& fields) {
        return R"({"objects": [{"name": "Door"}, {"name": "Courier", "children": [{"name": "Man"}],
          "components": [{"type": "GangsterOutOfCar")"
            + fields + "}]}]}";
    };
    struct Case {
        std::string scene;
        const char* message;
    };
    // Each courier is given one of his two needed fields, so the message has to name the other.
    // The car's scene is written out whole, as it has no courier to name.
    const Case cases[] = {
        {courier(R"(, "destination": "/Door")"),
            "/Courier [GangsterOutOfCar]: manInChild: must be set"},
        {courier(R"(, "manInChild": "./Man")"),
            "/Courier [GangsterOutOfCar]: destination: must be set"},
        {R"({"objects": [{"name": "Car", "components": [{"type": "GangsterOutOfCar_CAr"}]}]})",
            "/Car [GangsterOutOfCar_CAr]: man: must be set"},
    };
    for (const Case& c : cases) {
        TestWorld w;
        const std::string message = w.refusal(c.scene);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << "scene: " << c.scene << "\nmessage: " << message;
    }
    // Only manInChild and the destination are needed: Man1 to Man4 may be left unset.
    TestWorld w;
    // The courier here has neither a DamageManager nor a model with a ClipPlayer, so loading does
    // not ask for those either.
    w.loadText(courier(R"(, "destination": "/Door", "manInChild": "./Man")"));
}

} // namespace
