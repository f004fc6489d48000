#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/PeopleScript.h"
#include "engine/scene/SceneObject.h"
#include "vehicles/AICarScript.h"
#include "vehicles/AICarSprawner.h"
#include "weapon/Bullet.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A car on its lane is within this of the lane's line, in metres.
constexpr float kLaneHalfWidth = 1.5f;

// A route's waypoints along +z at these distances, as scene text.
std::string routeOf(const std::vector<float>& zs)
{
    std::string children;
    for (size_t i = 0; i < zs.size(); ++i) {
        if (i > 0)
            children += ", ";
        children += R"({"name": "P)" + std::to_string(i) + R"(", "position": [0, 0, )"
            + std::to_string(zs[i]) + "]}";
    }
    return R"({"name": "Route", "children": [)" + children + "]}";
}

std::string ground()
{
    return R"({"name": "Ground", "scale": [400, 1, 2000],
      "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]})";
}

std::string sceneOf(const std::string& objects)
{
    return R"({"objects": [)" + ground() + ", " + objects + "]}";
}

// A street's traffic: the spawner over a route, with the shipped car templates.
std::string spawnerOn(const std::vector<float>& zs)
{
    return sceneOf(routeOf(zs) + R"(, {"name": "Traffic", "components": [{"type": "AICarSprawner",
        "waypoints": "/Route", "AICars": ["template:car", "template:van"]}]})");
}

// One car of the shipped template `model`, placed by hand at `position` with its driving fields.
std::string carOn(const std::vector<float>& zs, const char* model, const glm::vec3& position,
    int currentWaypoint, bool isUp)
{
    return sceneOf(routeOf(zs) + R"(, {"template": ")" + model
        + R"(", "name": "Car", "position": [)" + std::to_string(position.x) + ", "
        + std::to_string(position.y) + ", " + std::to_string(position.z)
        + R"(], "components": [{"type": "AICarScript", "waypoints": "/Route", "currentWaypoint": )"
        + std::to_string(currentWaypoint) + R"(, "isUp": )" + (isUp ? "true" : "false") + "}]}");
}

size_t carsOf(TestWorld& world)
{
    return world.scene().findAllWithTag(AICarSprawner::kCarTag).size();
}

std::vector<AICarScript*> drivers(TestWorld& world)
{
    return world.scene().findAllBehaviours<AICarScript>();
}

float flatDistance(const glm::vec3& a, const glm::vec3& b)
{
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

struct Traffic : ::testing::Test {
    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST_F(Traffic, TheFirstCarComesTwoSecondsInAndNoMoreThanFiveDriveAtOnce)
{
    w.loadText(spawnerOn({0, 1000}));
    w.seconds(1.9f);
    EXPECT_EQ(carsOf(w), 0u);
    w.seconds(0.15f);
    EXPECT_EQ(carsOf(w), 1u);
    // A car lives 100 s on this route: the street fills and stays full.
    size_t most = 0;
    for (int frame = 0; frame < 40 * 60; ++frame) {
        w.frames(1);
        most = std::max(most, carsOf(w));
        ASSERT_LE(carsOf(w), static_cast<size_t>(AICarSprawner::kMaxCars));
    }
    EXPECT_EQ(most, static_cast<size_t>(AICarSprawner::kMaxCars));
}

TEST_F(Traffic, AnythingTaggedAICarCountsAsACar)
{
    std::string blockers;
    for (int i = 0; i < AICarSprawner::kMaxCars; ++i)
        blockers += R"(, {"name": "Sign)" + std::to_string(i) + R"(", "tag": "AICar"})";
    w.loadText(sceneOf(routeOf({0, 1000}) + blockers
        + R"(, {"name": "Traffic", "components": [{"type": "AICarSprawner",
        "waypoints": "/Route", "AICars": ["template:car"]}]})"));
    w.seconds(10);
    EXPECT_TRUE(drivers(w).empty());
}

// Made at the first waypoint it drives up the route, at the last one down it: the waypoint it
// heads for first is the one it stands on, on its own lane.
TEST_F(Traffic, EveryCarStartsFromTheWaypointItIsMadeAtOnTheLaneOfThatEnd)
{
    w.loadText(spawnerOn({0, 50, 100}));
    AICarSprawner& spawner = *w.scene().findBehaviour<AICarSprawner>();
    const glm::vec3 first = w.scene().findPath("/Route/P0")->position();
    const glm::vec3 last = w.scene().findPath("/Route/P2")->position();
    for (int i = 0; i < 40; ++i)
        spawner.SprawnCar();
    int up = 0, down = 0;
    for (AICarScript* car : drivers(w)) {
        const glm::vec3 at = car->object().position();
        ASSERT_TRUE(car->waypoints.refersTo(w.scene().findPath("/Route")));
        if (glm::distance(at, first) < 1e-4f) {
            EXPECT_EQ(car->currentWaypoint, 0);
            EXPECT_TRUE(car->isUp);
            ++up;
        } else {
            EXPECT_LT(glm::distance(at, last), 1e-4f);
            EXPECT_EQ(car->currentWaypoint, 2);
            EXPECT_FALSE(car->isUp);
            ++down;
        }
    }
    EXPECT_GT(up, 5);
    EXPECT_GT(down, 5);
}

struct Drive {
    const char* name;
    std::vector<float> route;
    glm::vec3 start;
    int currentWaypoint;
    bool isUp;
    // Where it comes to stand, and the furthest along z it ever gets.
    glm::vec3 stands;
    float furthest;
};

// From either end it drives its lane to the other end and stands there 5 s before it goes; a
// car whose waypoint is off the route stands where it is.
TEST_F(Traffic, ACarDrivesItsLaneToTheRoutesEndAndGoesFiveSecondsLater)
{
    const Drive drives[] = {
        {"up from the first waypoint", {0, 60, 120}, {0, 0, 0}, 0, true, {2.5f, 0, 117.5f}, 120.0f},
        {"down from the last waypoint", {0, 60, 120}, {0, 0, 120}, 2, false, {-2.5f, 0, 2.5f},
            124.0f},
        {"a route of one waypoint, heading past it", {0}, {0, 0, 0}, 1, true, {0, 0, 0}, 0.0f},
    };
    for (const Drive& d : drives) {
        SCOPED_TRACE(d.name);
        TestWorld world {LONGSHOT_SCENES_DIR};
        world.loadText(carOn(d.route, "car", d.start, d.currentWaypoint, d.isUp));
        AICarScript& car = *world.scene().findBehaviour<AICarScript>();
        const Ref<SceneObject> body(&car.object());
        float furthest = -1e9f;
        int frames = 0;
        while (!car.leaving() && frames++ < 60 * 60) {
            world.frames(1);
            furthest = std::max(furthest, body->position().z);
            // Between its waypoints it keeps to its lane: it heads straight for the next lane
            // point from wherever it reached the last one, up to a metre off.
            const float z = body->position().z;
            if (z > 20.0f && z < 100.0f) {
                ASSERT_NEAR(body->position().x, d.stands.x, kLaneHalfWidth) << "at z " << z;
            }
        }
        ASSERT_TRUE(car.leaving());
        world.frames(1);
        const glm::vec3 stood = body->position();
        EXPECT_LT(
            flatDistance(stood, d.stands), AICarScript::kArrivalRadius + car.carSpeed * kFrame);
        EXPECT_LT(furthest, d.furthest + 0.5f);
        world.seconds(AICarScript::kRemovalDelay - 0.2f);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->position(), stood);
        world.seconds(0.3f);
        EXPECT_FALSE(body);
    }
}

// The wheels turn about their axles by the frame time, and so by the seconds of play: a paused
// game holds the car and its wheels.
TEST_F(Traffic, WheelsSpinAboutTheirAxlesByTheSecondsOfPlay)
{
    for (const char* model : {"car", "van"}) {
        SCOPED_TRACE(model);
        TestWorld world {LONGSHOT_SCENES_DIR};
        world.loadText(carOn({-2.5f, 1000}, model, {2.5f, 0, -5}, 1, true));
        AICarScript& car = *world.scene().findBehaviour<AICarScript>();
        const std::vector<SceneObject*> wheels
            = {car.FL.get(), car.FR.get(), car.RL.get(), car.RR.get()};
        for (SceneObject* wheel : wheels) {
            ASSERT_NE(wheel, nullptr);
            // The tyre's round face is across the axle: its own y (the cylinder's) lies along it.
            const SceneObject& tyre = wheel->child(0);
            EXPECT_GT(std::abs(glm::dot(tyre.up(), car.object().right())), 0.999f);
        }
        world.seconds(0.5f);
        const float turned = glm::radians(car.wheelRotationSpeed * 0.5f);
        for (SceneObject* wheel : wheels) {
            EXPECT_GT(glm::dot(wheel->right(), car.object().right()), 0.9999f);
            const glm::quat expected = glm::angleAxis(turned, glm::vec3(1, 0, 0));
            EXPECT_GT(std::abs(glm::dot(wheel->localRotation(), expected)), 0.9999f)
                << wheel->name();
        }
        const glm::vec3 at = car.object().position();
        const glm::quat spin = wheels[0]->localRotation();
        EXPECT_NEAR(at.z, -5.0f + car.carSpeed * 0.5f, 0.2f);
        world.engine->time().setPaused(true);
        world.seconds(1);
        EXPECT_EQ(car.object().position(), at);
        EXPECT_EQ(wheels[0]->localRotation(), spin);
    }
}

TEST_F(Traffic, NoSpawnWhilePaused)
{
    w.loadText(spawnerOn({0, 1000}));
    w.frames(1);
    w.engine->time().setPaused(true);
    w.seconds(5);
    EXPECT_EQ(carsOf(w), 0u);
    w.engine->time().setPaused(false);
    w.seconds(2.1f);
    EXPECT_EQ(carsOf(w), 1u);
}

struct BadTraffic {
    const char* what;
    std::string objects;
    const char* message;
};

TEST_F(Traffic, TheGameRefusesTrafficThatCannotDrive)
{
    const std::string spawner = R"({"name": "Traffic", "components": [{"type": "AICarSprawner", )";
    const BadTraffic cases[] = {
        {"no route", spawner + R"("AICars": ["template:car"]}]})",
            "/Traffic [AICarSprawner]: waypoints: must be set"},
        {"a route without waypoints",
            R"({"name": "Route"}, )" + spawner
                + R"("waypoints": "/Route", "AICars": ["template:car"]}]})",
            "/Traffic [AICarSprawner]: waypoints: names a route with no waypoints"},
        {"no car templates", routeOf({0, 10}) + ", " + spawner + R"("waypoints": "/Route"}]})",
            "/Traffic [AICarSprawner]: AICars: must have at least 1 entry, has 0"},
        {"a template that cannot drive",
            routeOf({0, 10}) + ", " + spawner
                + R"("waypoints": "/Route", "AICars": ["template:car", "template:lane_mark"]}]})",
            "/Traffic [AICarSprawner]: AICars: entry 1 names"},
    };
    for (const BadTraffic& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world {LONGSHOT_SCENES_DIR};
        EXPECT_NE(world.refusal(sceneOf(c.objects)).find(c.message), std::string::npos)
            << world.refusal(sceneOf(c.objects));
    }
}

// A car is solid: a bullet meets it and goes no further, and a walker who meets it turns aside
// as he does from any wall.
TEST_F(Traffic, ABulletStopsAtACar)
{
    w.loadText(carOn({0}, "car", {0, 0, 30}, 0, true));
    w.frames(2);
    SceneObject& shot = w.scene().createObject("Bullet");
    shot.setPosition({0, 0.9f, 0});
    shot.addBehaviour<Bullet>();
    const Ref<SceneObject> bullet(&shot);
    float furthest = 0.0f;
    for (int frame = 0; frame < 30 && bullet; ++frame) {
        furthest = bullet->position().z;
        w.frames(1);
    }
    EXPECT_FALSE(bullet);
    EXPECT_LT(furthest, 30.0f - 2.15f);
}

TEST_F(Traffic, AWalkerWhoMeetsACarTurnsAside)
{
    w.loadText(sceneOf(
        R"({"template": "car", "name": "Car", "position": [0, 0, 4], "rotation": [0, 90, 0]},
      {"template": "bystander_man", "name": "Walker", "position": [0, 0.01, 0],
        "components": [{"type": "PeopleScript", "state": 3, "speed": 2}]})"));
    SceneObject& walker = *w.scene().findPath("/Walker");
    float nearest = 1e9f;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        w.frames(1);
        nearest = std::min(nearest, 4.0f - walker.position().z);
    }
    // The car is 1.8 m wide across his path: its near side is 0.9 m before its centre.
    EXPECT_GT(nearest, 0.9f);
    EXPECT_GT(std::abs(walker.forward().x), 0.5f);
}

} // namespace
