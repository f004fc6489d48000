/*
 * Plays out a pick-up in which a car collects a waiting boss and drives him to a getaway point,
 * and checks how a shot changes the outcome. Car and boss act on each other through notifications:
 * the car announces its arrival, the boss announces that he is in, and the car then drives on and
 * reports an escape or a lost target. The PickUp fixture builds the whole scene, and its recorder
 * subscribes to those names before the first frame, so the order of events can be compared as a
 * list. Two further tests cover the arrival radii and the scenes that are refused.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/GangsterCar.h"
#include "characters/GangsterIntoCar.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace {

// Writes down, in order, what the car and the boss announce.
class PickUpRecorder : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterIntoCarTestRecorder";
    // Ties each notification name to the method it calls. The names here and in kNames must stay
    // the same, because the fixture subscribes by that list.
    static void reflect(ClassBuilder<PickUpRecorder>& c)
    {
        c.op("CarArrived", &PickUpRecorder::CarArrived)
            .op("OnCriminalReachedAtCar", &PickUpRecorder::OnCriminalReachedAtCar)
            .op("escaped", &PickUpRecorder::escaped)
            .op("OnGameOver", &PickUpRecorder::OnGameOver)
            .op("OnCriminalEscaped", &PickUpRecorder::OnCriminalEscaped);
    }
    // A name left out of this list is never subscribed to, and its events would be missing from
    // `heard` without any error.
    static constexpr const char* kNames[]
        = {"CarArrived", "OnCriminalReachedAtCar", "escaped", "OnGameOver", "OnCriminalEscaped"};

    // Everything but "OnCriminalEscaped", which comes again on every frame he is home.
    std::vector<std::string> heard;
    // Counted apart, so that `heard` stays short enough to be compared as a whole.
    int backHome = 0;

    void CarArrived() { heard.push_back("CarArrived"); }
    void OnCriminalReachedAtCar() { heard.push_back("OnCriminalReachedAtCar"); }
    void escaped() { heard.push_back("escaped"); }
    void OnGameOver() { heard.push_back("OnGameOver"); }
    void OnCriminalEscaped() { ++backHome; }
};

using Heard = std::vector<std::string>;

// On level ground: the car at (0, 0, 5) facing +Z, the pick-up point 10 m ahead of it and the
// getaway point 15 m further, both legs running away from the world origin; the boss waits at
// (3, 0, 15), his model `Man` with its clip player under him, the spot by the car's door
// (1.5, 0, 15) his destination. The mission controller shows what the pair's outcome means.
struct PickUp {
    PickUp()
    {
        // The recorder's class is registered before the scene is given one.
        world.registry.add<PickUpRecorder>();
        Scene& scene = world.scene();
        SceneObject& ground = scene.createObject("Ground");
        // Centred at z 20 and 100 m long, the ground reaches from z -30 to 70, under the whole
        // drive and the boss's walk.
        ground.setPosition({0, -0.5f, 20});
        ground.addBehaviour<BoxCollider>().size = {100, 1, 100};

        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        // The tests read the mission's outcome from this text; it stays empty while there is none.
        controller->MissionDetailsText
            = &scene.createObject("Details", &holder).addBehaviour<UiText>();
        recorder = &scene.createObject("Recorder").addBehaviour<PickUpRecorder>();
        for (const char* name : PickUpRecorder::kNames)
            world.center().AddObserver(*recorder, name);

        SceneObject& pickUp = scene.createObject("PickUp");
        // The distances from the origin grow along the drive, 5 then 15 then 30. Arrival is judged
        // by these distances, so moving a point nearer to the origin than the one before it would
        // change what counts as arriving.
        pickUp.setPosition({0, 0, 15});
        SceneObject& getaway = scene.createObject("Getaway");
        getaway.setPosition({0, 0, 30});
        SceneObject& car = scene.createObject("Car");
        car.setPosition({0, 0, 5});
        driver = &car.addBehaviour<GangsterCar>();
        driver->Waypoint1 = Ref<SceneObject>(&pickUp);
        driver->Waypoint2 = Ref<SceneObject>(&getaway);

        door = &scene.createObject("Door");
        door->setPosition({1.5f, 0, 15});
        SceneObject& root = scene.createObject("Boss");
        root.setPosition({3, 0, 15});
        // Both go on the root, where the boss looks for them; the clip player belongs to the model
        // below. The last test shows the refusal when one is missing.
        root.addBehaviour<CharacterMover>();
        root.addBehaviour<DamageManager>();
        SceneObject& man = scene.createObject("Man", &root);
        clips = &man.addBehaviour<ClipPlayer>();
        boss = &root.addBehaviour<GangsterIntoCar>();
        // He starts at x 3 and the door is at x 1.5, so his walk is 1.5 m.
        boss->destination = Ref<SceneObject>(door);
        boss->manInChild = Ref<SceneObject>(&man);
    }

    SceneObject& car() { return driver->object(); }
    // His root object, not the model `Man`: it is the root that walks and is switched off once he
    // is in the car.
    SceneObject& man() { return boss->object(); }
    // Stands in for a gunshot: whoever observes this name hears it, with no weapon or bullet in
    // the scene.
    void shoot() { world.center().PostNotification(nullptr, "OnBulletFire"); }
    // Tells that the name came at some time; tests of order compare the whole list.
    bool heard(const char* name) const
    {
        return std::find(recorder->heard.begin(), recorder->heard.end(), name)
            != recorder->heard.end();
    }

    // Frames until `done` holds, for at most `limit` seconds of play; whether it came.
    bool runUntil(const std::function<bool()>& done, float limit = 30.0f)
    {
        // The condition is asked before each frame, so one that already holds costs no frame. 30 s
        // allow 1800 frames.
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            if (done())
                return true;
            world.frames(1);
        }
        // Asked once more, or a condition met by the very last frame would count as missed.
        return done();
    }

    // Owns the scene; the pointers below only refer to objects in it and are no good without it.
    TestWorld world;
    GameController* controller = nullptr;
    PickUpRecorder* recorder = nullptr;
    GangsterCar* driver = nullptr;
    GangsterIntoCar* boss = nullptr;
    SceneObject* door = nullptr;
    ClipPlayer* clips = nullptr;
};

TEST(GangsterIntoCar, UnshotTheCarPicksHimUpAndTheGetawayIsAnEscape)
{
    PickUp s;
    s.world.seconds(1);
    // Compared exactly, since he must not take a step before the car has arrived.
    EXPECT_EQ(s.man().position(), glm::vec3(3, 0, 15)) << "he waits for the car";
    EXPECT_TRUE(s.clips->isPlaying("walk")) << "he plays his walk while he stands";
    ASSERT_TRUE(s.runUntil([&] { return s.heard("CarArrived"); }));
    EXPECT_LT(glm::distance(s.car().position(), glm::vec3(0, 0, 15)), GangsterCar::kPickUpRadius);
    // Taken on arrival and compared again after he is in, which shows that the car did not creep
    // forward while he walked.
    const glm::vec3 stopped = s.car().position();
    ASSERT_TRUE(s.runUntil([&] { return s.heard("OnCriminalReachedAtCar"); }, 10.0f));
    EXPECT_EQ(s.car().position(), stopped) << "it waits until he is in";
    EXPECT_LT(
        glm::distance(s.man().position(), s.door->position()), GangsterIntoCar::kBoardingRadius);
    EXPECT_FALSE(s.man().activeSelf()) << "he is in the car";
    ASSERT_TRUE(s.runUntil([&] { return s.driver->wayPoint() == GangsterCar::kArrived; }));
    // Wider than the getaway radius, because that radius is measured on the distances from the
    // origin and not on the gap between car and point.
    EXPECT_LT(glm::distance(s.car().position(), glm::vec3(0, 0, 30)), 0.2f);
    const glm::vec3 parked = s.car().position();
    s.world.seconds(2.1f);
    EXPECT_EQ(s.car().position(), parked) << "it stands at the getaway point";
    // Comparing the whole list after two more seconds also shows that the car reports its escape
    // once and not on each frame it stands there.
    EXPECT_EQ(s.recorder->heard, (Heard {"CarArrived", "OnCriminalReachedAtCar", "escaped"}));
    EXPECT_EQ(s.controller->MissionDetailsText->text, "TARGET ESCAPED");
}

// When the shot is heard decides where the car goes and what its getaway means.
TEST(GangsterIntoCar, AShotDecidesWhereTheCarGoesAndWhatItsGetawayMeans)
{
    struct Case {
        const char* when;
        // Asked before each frame; the shot falls the first time it holds.
        std::function<bool(PickUp&)> shootOnceThis;
        Heard heard;
        // Where the car is at the end: at the getaway point, or still at the pick-up point.
        int carEndsAt;
        // He is still active at the end just when he never got in, so this flag serves for both
        // checks.
        bool heRunsHome;
        const char* detail;
    };
    // A shot before the stop makes the car drive past him, from z 5 over 8 to 30, and the target
    // is lost. A shot while he walks sends him home; the car, already stopped, waits for a
    // passenger who never comes, so no outcome is shown. With him aboard the car drives on, but
    // its arrival means a loss. Once it has arrived, a shot changes nothing.
    const Case cases[] = {
        {"before the car stops for him", [](PickUp& s) { return s.car().position().z > 8.0f; },
            {"OnGameOver"}, GangsterCar::kArrived, true, "TARGET LOST"},
        {"while he walks to it", [](PickUp& s) { return s.heard("CarArrived"); }, {"CarArrived"},
            GangsterCar::kToPickUp, true, ""},
        {"after he got in", [](PickUp& s) { return s.heard("OnCriminalReachedAtCar"); },
            {"CarArrived", "OnCriminalReachedAtCar", "OnGameOver"}, GangsterCar::kArrived, false,
            "TARGET LOST"},
        {"once the car stands at the getaway point",
            [](PickUp& s) { return s.driver->wayPoint() == GangsterCar::kArrived; },
            {"CarArrived", "OnCriminalReachedAtCar", "escaped"}, GangsterCar::kArrived, false,
            "TARGET ESCAPED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        PickUp s;
        // Stops the test if the moment never came, as a shot at any other time would check a
        // different case.
        ASSERT_TRUE(s.runUntil([&] { return c.shootOnceThis(s); }));
        s.shoot();
        // Long enough for the longest remaining drive to end, and for the waiting car to show that
        // it stays.
        s.world.seconds(20);
        EXPECT_EQ(s.recorder->heard, c.heard);
        EXPECT_EQ(s.driver->wayPoint(), c.carEndsAt);
        // Still on its first leg: the car stands at the pick-up point and has not gone on to the
        // second.
        if (c.carEndsAt == GangsterCar::kToPickUp) {
            EXPECT_TRUE(s.driver->waitingForHim()) << "it waits for good";
            EXPECT_LT(glm::distance(s.car().position(), glm::vec3(0, 0, 15)), 0.5f);
        }
        // Switched off means he is in the car; after running home he is still to be seen.
        EXPECT_EQ(s.man().activeSelf(), c.heRunsHome);
        if (c.heRunsHome) {
            EXPECT_TRUE(s.boss->alerted());
            // Home is the place where he stood at the start; he need only come near it.
            EXPECT_LT(glm::distance(s.man().position(), s.boss->start()), 1.5f);
            EXPECT_GT(s.recorder->backHome, 0) << "he says he is back, and nothing comes of it";
        }
        EXPECT_EQ(s.controller->MissionDetailsText->text, c.detail);
    }
}

// Arrival compares distances from the world origin: the car on the x axis is far from both
// points, yet as far from the origin as one of them, give or take the radius.
TEST(GangsterIntoCar, TheCarsPickUpAndGetawayRadiiAreOnTheDistancesFromTheOrigin)
{
    struct Case {
        const char* what;
        // How much nearer to the origin than its point the car is placed, in metres.
        float shortBy;
        bool aboard;
        const char* heardOnTheFirstFrame;
    };
    // The pairs lie just either side of the limits: 0.29 and 0.31 around a pick-up radius of 0.3,
    // 0.09 and 0.11 around a getaway radius of 0.1.
    const Case cases[] = {
        {"within the pick-up radius", 0.29f, false, "CarArrived"},
        {"just outside it", 0.31f, false, nullptr},
        {"within the getaway radius", 0.09f, true, "escaped"},
        {"just outside it", 0.11f, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickUp s;
        // The distances of the two points from the origin, which lie at z 30 and z 15.
        const float pointAt = c.aboard ? 30.0f : 15.0f;
        // In the first case the car is at x 14.71, some 21 m from the pick-up point, yet its
        // distance from the origin is only 0.29 m short of the point's 15.
        s.car().setPosition({pointAt - c.shortBy, 0, 0});
        // Tells the car directly that he is in, which puts it on its second leg without the first
        // being driven.
        if (c.aboard)
            s.driver->OnCriminalReachedAtCar();
        // One frame only: with more, the car would drive on and its distance would no longer be
        // the one set.
        s.world.frames(1);
        const Heard expected = c.heardOnTheFirstFrame ? Heard {c.heardOnTheFirstFrame} : Heard {};
        EXPECT_EQ(s.recorder->heard, expected);
    }
}

TEST(GangsterIntoCar, TheSceneMustGiveThePairWhatItNeeds)
{
    // Objects for the cases to name by path. The trailing comma lets a case's own objects follow
    // directly.
    const std::string parts = R"({"name": "W1"}, {"name": "W2"}, {"name": "Door"},)";
    // The two components a boss needs besides his own, again ending in a comma; the cases where
    // one is missing write their lists out in full.
    const std::string boss = R"({"type": "CharacterMover"}, {"type": "DamageManager"},)";
    struct Case {
        const char* what;
        std::string objects;
        // Empty: the scene loads.
        const char* message;
    };
    // A refused case lacks one need or, for the car with a DamageManager, has one thing too many.
    // The complete car and the complete boss load, which shows that nothing else in the texts
    // causes the refusals. `/W1` is looked up from the top of the scene, `./Man` below the object
    // itself.
    const Case cases[] = {
        {"a car without its pick-up point",
            R"({"name": "Car", "components": [{"type": "GangsterCar", "Waypoint2": "/W2"}]})",
            "/Car [GangsterCar]: Waypoint1: must be set"},
        {"a car without its getaway point",
            R"({"name": "Car", "components": [{"type": "GangsterCar", "Waypoint1": "/W1"}]})",
            "/Car [GangsterCar]: Waypoint2: must be set"},
        {"a getaway car that can be shot down",
            R"({"name": "Car", "components": [{"type": "DamageManager"},
               {"type": "GangsterCar", "Waypoint1": "/W1", "Waypoint2": "/W2"}]})",
            "/Car [GangsterCar]: damage: the getaway car takes no damage"},
        {"a car with both points",
            R"({"name": "Car", "components": [{"type": "GangsterCar", "Waypoint1": "/W1", "Waypoint2": "/W2"}]})",
            ""},
        {"a boss without the spot by the car",
            R"({"name": "Boss", "components": [)" + boss
                + R"({"type": "GangsterIntoCar", "manInChild": "./Man"}],
               "children": [{"name": "Man", "components": [{"type": "ClipPlayer"}]}]})",
            "/Boss [GangsterIntoCar]: destination: must be set"},
        {"a boss without his model",
            R"({"name": "Boss", "components": [)" + boss
                + R"({"type": "GangsterIntoCar", "destination": "/Door"}]})",
            "/Boss [GangsterIntoCar]: manInChild: must be set"},
        {"a boss whose model plays no clips",
            R"({"name": "Boss", "components": [)" + boss
                + R"({"type": "GangsterIntoCar", "destination": "/Door", "manInChild": "./Man"}],
               "children": [{"name": "Man"}]})",
            "/Boss [GangsterIntoCar]: manInChild: names a model without a ClipPlayer"},
        {"a boss who cannot walk",
            R"({"name": "Boss", "components": [{"type": "DamageManager"},
               {"type": "GangsterIntoCar", "destination": "/Door", "manInChild": "./Man"}],
               "children": [{"name": "Man", "components": [{"type": "ClipPlayer"}]}]})",
            "/Boss [GangsterIntoCar]: mover: needs a CharacterMover on its object"},
        {"a boss no shot can kill",
            R"({"name": "Boss", "components": [{"type": "CharacterMover"},
               {"type": "GangsterIntoCar", "destination": "/Door", "manInChild": "./Man"}],
               "children": [{"name": "Man", "components": [{"type": "ClipPlayer"}]}]})",
            "/Boss [GangsterIntoCar]: damage: needs a DamageManager on its object"},
        {"a boss with all he needs",
            R"({"name": "Boss", "components": [)" + boss
                + R"({"type": "GangsterIntoCar", "destination": "/Door", "manInChild": "./Man"}],
               "children": [{"name": "Man", "components": [{"type": "ClipPlayer"}]}]})",
            ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        const std::string text = R"({"name": "Road", "objects": [)" + parts + c.objects + "]}";
        std::string error;
        // Loaded directly, because some cases are meant to succeed and the result has to be
        // compared either way.
        const bool loaded = w.engine->loadSceneText(text, "test.json", -1, &error);
        EXPECT_EQ(loaded, std::string(c.message).empty()) << error;
        // An empty message is found in any text, so for the scenes that load it is the check above
        // that counts.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
