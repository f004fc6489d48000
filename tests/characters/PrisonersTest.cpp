/*
 * Builds small scenes as JSON text, loads them into a test world and checks how gates release
 * prisoners and how those prisoners run, die and vanish. The string helpers fit together by path:
 * a gate names /Leg1 and /Leg2, so the waypoint groups must carry those names. In the fixture,
 * load has to come first, since it creates the listener and subscribes it to the escape and
 * civilian messages. The tests then step the world by frames or seconds and read the gates, the
 * runners, the listener and two separate kill counts. The last test loads nothing through the
 * fixture and expects a refusal instead.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/PrisonerScript.h"
#include "characters/PrisonerSprawner.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/PrisonerkillCounter.h"
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Hears the prisoners get away, and innocents die.
class EscapeListener : public Behaviour {
public:
    static constexpr const char* kClassName = "PrisonersTestListener";
    static void reflect(ClassBuilder<EscapeListener>& c)
    {
        // The two strings have to match the names that load passes to AddObserver.
        c.op("escaped", &EscapeListener::escaped)
            .op("CivilianKilled", &EscapeListener::CivilianKilled);
    }

    // Counts messages heard, not prisoners: the same expired time limit adds one on each frame.
    int escapes = 0;
    int civilians = 0;

    void escaped() { ++escapes; }
    void CivilianKilled() { ++civilians; }
};

// std::to_string writes six decimals, so {-5, 0, 12} becomes [-5.000000, 0.000000, 12.000000],
// which JSON reads as plain numbers.
std::string vec(const glm::vec3& v)
{
    std::string text = "[";
    text.append(std::to_string(v.x)).append(", ").append(std::to_string(v.y)).append(", ");
    text.append(std::to_string(v.z)).append("]");
    return text;
}

// A waypoint group: an empty object whose children are the points.
std::string groupOf(const std::string& name, const std::vector<glm::vec3>& points)
{
    std::string text = R"({"name": ")";
    text.append(name).append(R"(", "children": [)");
    for (size_t i = 0; i < points.size(); ++i) {
        // The separator goes before each point but the first, because JSON allows no trailing
        // comma; an empty list still gives a valid empty array.
        if (i > 0)
            text.append(", ");
        text.append(R"({"name": "P)").append(std::to_string(i)).append(R"(", "position": )");
        text.append(vec(points[i])).append("}");
    }
    return text.append("]}");
}

// A gate at the origin facing +z that lets out the shipped prisoner `model` along /Leg1, /Leg2.
std::string gate(const std::string& name, const char* model, float givenTime)
{
    // The route paths are fixed, so several gates in one scene share the same two legs. Only the
    // object name, the template and the time limit vary.
    std::string text = R"({"name": ")";
    text.append(name).append(R"(", "components": [{"type": "PrisonerSprawner",
        "destination1": "/Leg1", "destination2": "/Leg2", "Prisoner": "template:)");
    text.append(model).append(R"(", "givenTime": )").append(std::to_string(givenTime));
    return text.append("}]}");
}

// Legs far enough off that nobody gets to their end within a test.
std::string farLegs()
{
    // The longest test runs for some 90 s, in which a prisoner would need more than 20 m/s to
    // cover the 2000 m to the first leg.
    return groupOf("Leg1", {{-5, 0, 2000}, {0, 0, 2000}, {5, 0, 2000}}) + ", "
        + groupOf("Leg2", {{-5, 0, 4000}, {0, 0, 4000}, {5, 0, 4000}});
}

std::string sceneOf(const std::string& objects)
{
    // The controller is tagged because killsCounted looks it up by tag. The comma after it means
    // `objects` must hold at least one object, or the JSON is malformed.
    return R"({"objects": [{"name": "GameController", "tag": "GameController",
        "components": [{"type": "GameController"}]}, )"
        + objects + "]}";
}

struct Prisoners : ::testing::Test {
    Prisoners() { w.registry.add<EscapeListener>(); }

    void load(const std::string& objects)
    {
        // The listener is created after the text is loaded, so that it belongs to the scene under
        // test; until then the pointer is null.
        w.loadText(sceneOf(objects));
        listener = &w.scene().createObject("Listener").addBehaviour<EscapeListener>();
        w.center().AddObserver(*listener, "escaped");
        w.center().AddObserver(*listener, "CivilianKilled");
    }

    PrisonerSprawner& spawner(const char* path)
    {
        // Both lookups are dereferenced unchecked, so the path must name an object that carries a
        // PrisonerSprawner.
        return *w.scene().findPath(path)->getBehaviour<PrisonerSprawner>();
    }
    std::vector<PrisonerScript*> runners()
    {
        std::vector<PrisonerScript*> all = w.scene().findAllBehaviours<PrisonerScript>();
        // The search can also return scripts on inactive objects; dropping them leaves only
        // prisoners who are out in the scene.
        std::erase_if(all, [](PrisonerScript* p) { return !p->object().activeInHierarchy(); });
        return all;
    }
    int killsCounted()
    {
        // This is the mission's own tally. PrisonerkillCounter keeps another, which the tests read
        // separately.
        return w.scene()
            .findWithTag("GameController")
            ->getBehaviour<GameController>()
            ->criminalsKilled;
    }
    // Frames until `done` holds, for at most `limit` seconds; whether it came.
    template <class Done>
    bool runUntil(Done done, float limit)
    {
        // Counts 60 frames to the second, so a limit of 0.5 is 30 frames. The condition is tested
        // before each frame, so nothing advances once it holds, and once more after the last.
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            if (done())
                return true;
            w.frames(1);
        }
        return done();
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    EscapeListener* listener = nullptr;
};

TEST_F(Prisoners, AGateStopsReleasingAtTwentyOfItsOwnAndGoesOnWhenOneDies)
{
    // Two gates in one yard, killers and innocents: each caps its own copies, not every
    // prisoner in the scene.
    load(farLegs() + ", " + gate("Killers", "prisoner", 1000) + ", "
        + gate("Innocents", "prisoner_innocent", 1000));
    PrisonerSprawner& killers = spawner("/Killers");
    PrisonerSprawner& innocents = spawner("/Innocents");
    w.seconds(1.9f);
    EXPECT_TRUE(runners().empty()) << "the first release is 2 s in";
    ASSERT_TRUE(runUntil(
        [&] { return killers.livePrisoners() == 20 && innocents.livePrisoners() == 20; }, 80.0f));
    // Both gates are full here; ten more seconds would show a release beyond the cap.
    w.seconds(10.0f);
    EXPECT_EQ(killers.livePrisoners(), PrisonerSprawner::kMaxPrisoners);
    EXPECT_EQ(innocents.livePrisoners(), PrisonerSprawner::kMaxPrisoners);
    // The two templates carry different tags, so 20 under each makes 40 prisoners in the scene:
    // the cap holds for a gate, not for the yard.
    EXPECT_EQ(w.scene().findAllWithTag("prisoner").size(), 20u);
    EXPECT_EQ(w.scene().findAllWithTag("people").size(), 20u);

    // A killer shot dead: his gate lets the next one out within its longest interval.
    SceneObject* shot = w.scene().findAllWithTag("prisoner").front();
    shot->getBehaviour<DamageManager>()->ApplyDamage(1000, glm::vec3(0.0f), 100.0f, 0);
    // No frame has run since the shot, so his place is free at once and is not held until the body
    // disappears.
    EXPECT_EQ(killers.livePrisoners(), 19);
    // The extra 0.1 s gives six frames of slack on top of the longest wait between releases.
    EXPECT_TRUE(runUntil(
        [&] { return killers.livePrisoners() == 20; }, PrisonerSprawner::kLongestInterval + 0.1f));
    EXPECT_EQ(innocents.livePrisoners(), 20);
}

TEST_F(Prisoners, OnceTheTimeIsUpTheyHaveEscapedOnEveryFrame)
{
    load(farLegs() + ", " + gate("Gate", "prisoner", 3.0f));
    w.seconds(2.9f);
    EXPECT_EQ(listener->escapes, 0);
    // Stops on the very frame of the first message, which gives the next count a known start.
    ASSERT_TRUE(runUntil([&] { return listener->escapes == 1; }, 0.5f));
    w.frames(30);
    // The first message and one for each of the 30 frames since: 1 + 30 = 31.
    EXPECT_EQ(listener->escapes, 31);
}

// Over the far side a prisoner is simply gone: neither a kill nor an escape.
TEST_F(Prisoners, APrisonerAtTheEndOfHisRunVanishesUncounted)
{
    // Short legs, at 12 m and 30 m, so that a prisoner finishes both within the time limits below.
    load(groupOf("Leg1", {{-2, 0, 12}, {0, 0, 12}, {2, 0, 12}}) + ", "
        + groupOf("Leg2", {{-2, 0, 30}, {0, 0, 30}, {2, 0, 30}}) + ", "
        + gate("Gate", "prisoner", 1000));
    // The count is compared with its value at the start, so the check does not depend on that
    // value being zero.
    const int before = PrisonerkillCounter::SharedInstance(*w.engine).killCount();
    ASSERT_TRUE(runUntil([&] { return !runners().empty(); }, 3.0f));
    PrisonerScript* first = runners().front();
    // The Ref turns false when the object is destroyed. From the final wait on only the Ref is
    // tested, since `first` would then point at a destroyed script.
    Ref<SceneObject> him(&first->object());
    ASSERT_TRUE(runUntil([&] { return first->CurrentDestinationNumber == 1; }, 10.0f));
    EXPECT_TRUE(him) << "still running his second leg";
    // Within 0.1 of z 30, so he now aims at the second leg and no longer at z 12.
    EXPECT_LT(first->CurrentDestination.z, 30.1f);
    EXPECT_GT(first->CurrentDestination.z, 29.9f);
    ASSERT_TRUE(runUntil([&] { return !him; }, 10.0f));
    EXPECT_EQ(listener->escapes, 0);
    EXPECT_EQ(killsCounted(), 0);
    EXPECT_EQ(PrisonerkillCounter::SharedInstance(*w.engine).killCount(), before);
}

// He aims between two neighbouring points of each leg, the same pair on both, and never past
// a group's end: the first of the pair is drawn so that its neighbour exists.
TEST_F(Prisoners, EveryAimPointLiesBetweenTwoNeighbouringWaypointsOfHisLeg)
{
    load(groupOf("Leg1", {{-30, 0, 100}, {-10, 0, 100}, {10, 0, 100}, {30, 0, 100}}) + ", "
        + groupOf("Leg2", {{-30, 0, 200}, {-10, 0, 200}, {10, 0, 200}, {30, 0, 200}}) + ", "
        + gate("Gate", "prisoner", 1000));
    PrisonerSprawner& gateway = spawner("/Gate");
    // One slot for each of the four waypoints. The last has no neighbour after it, so its slot has
    // to stay at zero.
    std::vector<int> drawn(4, 0);
    for (int i = 0; i < 60; ++i)
        gateway.SprawnPrisoner();
    w.frames(1);
    for (PrisonerScript* p : runners()) {
        ASSERT_GE(p->randDest, 0);
        ASSERT_LE(p->randDest, 2);
        drawn[static_cast<size_t>(p->randDest)] += 1;
        // The points lie 20 apart from x -30, so a first point of 1 gives low = -10 and an aim
        // between -10 and 10. The small margin allows for float rounding.
        const float low = -30.0f + 20.0f * static_cast<float>(p->randDest);
        EXPECT_GE(p->CurrentDestination.x, low - 1e-3f);
        EXPECT_LE(p->CurrentDestination.x, low + 20.0f + 1e-3f);
        EXPECT_FLOAT_EQ(p->CurrentDestination.z, 100.0f);
    }
    EXPECT_EQ(drawn[3], 0);
    // With four points, 0 and 2 are the lowest and highest first points that have a neighbour;
    // both ends of the range must turn up.
    EXPECT_GT(drawn[0], 0);
    EXPECT_GT(drawn[2], 0);

    // A first of pair past the group's end, as a scene event could set it, still aims inside.
    PrisonerScript& astray = *runners().front();
    astray.randDest = 9;
    astray.timer = 0.0f;
    w.frames(1);
    // An index of 9 has to be brought back to 2, the last valid pair, whose points are at x 10 and
    // 30.
    EXPECT_GE(astray.CurrentDestination.x, 10.0f - 1e-3f);
    EXPECT_LE(astray.CurrentDestination.x, 30.0f + 1e-3f);
}

TEST_F(Prisoners, AKilledPrisonerFallsIsCountedAndIsGoneThreeSecondsLater)
{
    load(farLegs() + ", " + gate("Gate", "prisoner", 1000));
    ASSERT_TRUE(runUntil([&] { return !runners().empty(); }, 3.0f));
    PrisonerScript& him = *runners().front();
    w.seconds(0.5f);
    // While he runs, his body parts are kinematic; dying has to release them to the physics.
    EXPECT_TRUE(him.object().getBehavioursInChildren<PhysicsBody>().front()->isKinematic);
    const int before = PrisonerkillCounter::SharedInstance(*w.engine).killCount();
    Ref<SceneObject> body(&him.object());
    // Calls the death handler directly, without going through DamageManager, so only the
    // prisoner's own part in a death is tested.
    him.OnDie();
    EXPECT_EQ(him.state, PrisonerScript::STATE_DIE);
    for (PhysicsBody* part : him.object().getBehavioursInChildren<PhysicsBody>())
        EXPECT_FALSE(part->isKinematic) << "a ragdoll";
    EXPECT_EQ(PrisonerkillCounter::SharedInstance(*w.engine).killCount(), before + 1);
    const glm::vec3 fell = him.object().position();
    w.seconds(2.9f);
    // This has to stop the test if the body has gone early, because the next line reads `him`,
    // which is valid only while the object exists.
    ASSERT_TRUE(body);
    EXPECT_EQ(him.object().position(), fell) << "the dead no longer run";
    // Now 3.1 s after death, against 2.9 s at the check before: the removal falls between the two.
    w.seconds(0.2f);
    EXPECT_FALSE(body);
}

// Killing any prisoner counts for the mission; one tagged "people" is an innocent's death too.
TEST_F(Prisoners, AnInnocentPrisonerShotDeadIsCountedAndReportedAsACivilian)
{
    load(farLegs() + ", " + gate("Gate", "prisoner_innocent", 1000));
    ASSERT_TRUE(runUntil([&] { return !runners().empty(); }, 3.0f));
    SceneObject& innocent = runners().front()->object();
    EXPECT_TRUE(innocent.compareTag("people"));
    innocent.getBehaviour<DamageManager>()->ApplyDamage(1000, glm::vec3(0.0f), 100.0f, 0);
    // Both counts are read without running a frame, so the death must be reported before
    // ApplyDamage returns.
    EXPECT_EQ(listener->civilians, 1);
    EXPECT_EQ(killsCounted(), 1);
}

struct BadGate {
    const char* what;
    std::string objects;
    // Only a part of the refusal needs to match, so the full text may say more.
    const char* message;
};

TEST_F(Prisoners, TheGameRefusesAGateWhoseRunsWouldReadPastARoute)
{
    // Sound routes for the cases where something else is wrong. The same pair index serves both
    // legs, which is why the second may not be shorter: with 3 and 2 waypoints, index 1 would need
    // a third point on the second leg.
    const std::string legs = farLegs();
    const BadGate cases[] = {
        {"a first leg of one waypoint",
            groupOf("Leg1", {{0, 0, 100}}) + ", " + groupOf("Leg2", {{0, 0, 200}, {5, 0, 200}})
                + ", " + gate("Gate", "prisoner", 30),
            "/Gate [PrisonerSprawner]: destination1: names a group of 1 waypoints; a leg needs 2"},
        {"a second leg of one waypoint",
            groupOf("Leg1", {{0, 0, 100}, {5, 0, 100}}) + ", " + groupOf("Leg2", {{0, 0, 200}})
                + ", " + gate("Gate", "prisoner", 30),
            "/Gate [PrisonerSprawner]: destination2: names a group of 1 waypoints"},
        {"a second leg shorter than the first",
            groupOf("Leg1", {{0, 0, 100}, {5, 0, 100}, {10, 0, 100}}) + ", "
                + groupOf("Leg2", {{0, 0, 200}, {5, 0, 200}}) + ", " + gate("Gate", "prisoner", 30),
            "/Gate [PrisonerSprawner]: destination2: has 2 waypoints, fewer than destination1's 3"},
        {"no first leg", legs + R"(, {"name": "Gate", "components": [{"type": "PrisonerSprawner",
                "destination2": "/Leg2", "Prisoner": "template:prisoner"}]})",
            "/Gate [PrisonerSprawner]: destination1: must be set"},
        {"no prisoner", legs + R"(, {"name": "Gate", "components": [{"type": "PrisonerSprawner",
                "destination1": "/Leg1", "destination2": "/Leg2"}]})",
            "/Gate [PrisonerSprawner]: Prisoner: must be set"},
        {"a prisoner who cannot run",
            legs + R"(, {"name": "Gate", "components": [{"type": "PrisonerSprawner",
                "destination1": "/Leg1", "destination2": "/Leg2", "Prisoner": "template:figure"}]})",
            "/Gate [PrisonerSprawner]: Prisoner: names figure, which carries no PrisonerScript"},
    };
    for (const BadGate& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so nothing carries over from the scene refused before.
        TestWorld world {LONGSHOT_SCENES_DIR};
        const std::string refusal = world.refusal(sceneOf(c.objects));
        EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
    }
}

} // namespace
