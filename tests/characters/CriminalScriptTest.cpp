/*
 * Drives CriminalScript through whole scenes stepped frame by frame and checks the phase flags,
 * waypoint index, state, clip and escape notice it ends up with. CrimeScene builds one criminal
 * with his companions; a test sets his public fields and routes first, runs a frame so that he
 * starts, and then shoots, kills, pauses or waits. The phase lives in isComming, isIdle and
 * isGoingBack, separately from the movement state, so the two are checked side by side. Tables of
 * cases build a new CrimeScene for each row, which keeps one row's notifications and counters out
 * of the next.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/CriminalScript.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsBody.h"

#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace {

// Hears the criminal get away.
class EscapeListener : public Behaviour {
public:
    static constexpr const char* kClassName = "CriminalScriptTestListener";
    static void reflect(ClassBuilder<EscapeListener>& c)
    {
        // The text is what the notification center calls by, so it has to match the name given to
        // AddObserver in CrimeScene.
        c.op("escaped", &EscapeListener::escaped);
    }

    int escapes = 0;

    void escaped() { ++escapes; }
};

// A criminal on the ground plane at the origin facing +Z, with the scene parts he relies on
// (mover, clip player, a ragdoll body on his hips, damage handling), his routes of waypoints
// along +Z, the mission controller and a listener for escapes.
struct CrimeScene {
    CrimeScene()
    {
        // The listener type is local to this file, so TestWorld cannot have registered it; it is
        // registered here before the first one is added.
        world.registry.add<EscapeListener>();
        Scene& scene = world.scene();
        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        listener = &holder.addBehaviour<EscapeListener>();
        center().AddObserver(*listener, "escaped");

        SceneObject& man = scene.createObject("Criminal");
        mover = &man.addBehaviour<CharacterMover>();
        clips = &man.addBehaviour<ClipPlayer>();
        hips = &scene.createObject("Hips", &man).addBehaviour<PhysicsBody>();
        damage = &man.addBehaviour<DamageManager>();
        criminal = &man.addBehaviour<CriminalScript>();
        // A stay of one second keeps the runs short, and the tests read this value back through
        // stayLeft().
        criminal->timeToStayOnCrimeScene = 1.0f;
    }

    NotificationCenter& center() { return world.center(); }
    SceneObject& man() { return criminal->object(); }

    // Waypoints at these distances along +Z, named by their route and index.
    std::vector<Ref<SceneObject>> route(
        const std::string& name, std::initializer_list<float> distances)
    {
        std::vector<Ref<SceneObject>> points;
        for (float z : distances) {
            // The size is read before the point is added, so numbering starts at 0: route("come",
            // {5, 10}) makes come0 at z = 5 and come1 at z = 10.
            SceneObject& p = world.scene().createObject(name + std::to_string(points.size()));
            p.setPosition({0, 0, z});
            points.emplace_back(&p);
        }
        return points;
    }

    // Both lists are distances from the origin, not from the previous waypoint. Call it before the
    // first frame; the other two phase flags keep their values.
    void walkIn(std::initializer_list<float> come, std::initializer_list<float> leave)
    {
        criminal->state = CriminalScript::STATE_WALK;
        criminal->isComming = true;
        criminal->comePositions = route("come", come);
        criminal->goBackPostions = route("leave", leave);
    }

    // Frames until `done` holds, for at most `limit` seconds of play; whether it came.
    bool runUntil(const std::function<bool()>& done, float limit = 30.0f)
    {
        // At 60 frames a second the default limit of 30 seconds is 1800 frames. The condition is
        // tested before each frame, so one that already holds costs no frame, and the run stops on
        // the very frame that fulfils it.
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            if (done())
                return true;
            world.frames(1);
        }
        // Looks once more, because the last frame of the loop may have been the one that brought
        // it about.
        return done();
    }

    // The tests read his state right after this without running a frame, so they rely on the
    // notification being delivered within the call.
    void shoot() { center().PostNotification(nullptr, "OnBulletFire"); }
    SceneObject* come(int i) const
    {
        // at() throws for an index outside the route, and a negative one turns into a huge size_t
        // and throws as well, so a wrong index in a test cannot read past the route.
        return criminal->comePositions.at(static_cast<size_t>(i)).get();
    }
    SceneObject* leave(int i) const
    {
        return criminal->goBackPostions.at(static_cast<size_t>(i)).get();
    }

    // Declared before the pointers below, which own nothing: they point at behaviours living in
    // this world's scene and are valid only as long as it is.
    TestWorld world;
    GameController* controller = nullptr;
    EscapeListener* listener = nullptr;
    CriminalScript* criminal = nullptr;
    CharacterMover* mover = nullptr;
    ClipPlayer* clips = nullptr;
    PhysicsBody* hips = nullptr;
    DamageManager* damage = nullptr;
};

TEST(CriminalScript, HeWalksInStaysLeavesAndEscapes)
{
    CrimeScene s;
    s.walkIn({5, 10}, {15, 20});
    s.world.frames(1);
    EXPECT_TRUE(s.hips->isKinematic) << "the ragdoll follows the animation";
    EXPECT_EQ(s.criminal->heading(), s.come(0));
    EXPECT_TRUE(s.clips->isPlaying("Drifter_Walking"));

    ASSERT_TRUE(s.runUntil([&] { return s.criminal->heading() == s.come(1); }));
    ASSERT_TRUE(s.runUntil([&] { return s.criminal->isIdle; }));
    EXPECT_FALSE(s.criminal->isComming);
    EXPECT_EQ(s.criminal->state, CriminalScript::STATE_IDLE);
    // The full second is still left because runUntil stops on the frame he arrives, before any
    // waiting has been taken off.
    EXPECT_FLOAT_EQ(s.criminal->stayLeft(), 1.0f);
    EXPECT_LT(
        glm::distance(s.man().position(), s.come(1)->position()), CriminalScript::kArrivalRadius);
    s.world.frames(2);
    EXPECT_TRUE(s.clips->isPlaying("Drifter_Idle"));
    EXPECT_LT(s.criminal->stayLeft(), 1.0f);

    ASSERT_TRUE(s.runUntil([&] { return s.criminal->isGoingBack; }));
    EXPECT_FALSE(s.criminal->isIdle);
    EXPECT_EQ(s.criminal->state, CriminalScript::STATE_WALK);
    EXPECT_EQ(s.criminal->heading(), s.leave(0));
    EXPECT_EQ(s.listener->escapes, 0);

    ASSERT_TRUE(s.runUntil([&] { return s.listener->escapes > 0; }));
    EXPECT_EQ(s.criminal->heading(), s.leave(1)) << "he stays on the escape point";
    // The index has moved past the two waypoints, 0 and 1, while heading() still gives the last
    // one. Code that needs his target should therefore ask heading() and not index the route
    // itself.
    EXPECT_EQ(s.criminal->nextTargetPostionNumber, 2);
}

TEST(CriminalScript, AShotMakesHimRunAccordingToHisPhase)
{
    struct Case {
        const char* name;
        // Brings him into the phase, once he has started.
        std::function<bool(CrimeScene&)> reach;
        // The waypoint index expected straight after the shot, before another frame can move him
        // on.
        int index;
        // A function and not a pointer, since the waypoints exist only once the row's own scene
        // has been built.
        std::function<SceneObject*(CrimeScene&)> heading;
        bool comming, idle, goingBack;
    };
    const Case cases[] = {
        {"approaching the second waypoint: back to the first",
            [](CrimeScene& s) {
                return s.runUntil([&] { return s.criminal->nextTargetPostionNumber == 1; });
            },
            0, [](CrimeScene& s) { return s.come(0); }, true, false, false},
        {"approaching the first waypoint: on to it", [](CrimeScene&) { return true; }, 0,
            [](CrimeScene& s) { return s.come(0); }, true, false, false},
        {"staying: leaving at a run",
            [](CrimeScene& s) { return s.runUntil([&] { return s.criminal->isIdle; }); }, 0,
            [](CrimeScene& s) { return s.leave(0); }, false, false, true},
        {"leaving: on along the same route",
            [](CrimeScene& s) {
                // The index alone is not enough: it is also 1 while he approaches the second
                // waypoint, so the phase has to be checked with it.
                return s.runUntil([&] {
                    return s.criminal->nextTargetPostionNumber == 1 && s.criminal->isGoingBack;
                });
            },
            1, [](CrimeScene& s) { return s.leave(1); }, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrimeScene s;
        s.walkIn({5, 10}, {15, 20, 25});
        s.world.frames(1);
        ASSERT_TRUE(c.reach(s));
        s.shoot();
        EXPECT_EQ(s.criminal->state, CriminalScript::STATE_RUN);
        EXPECT_EQ(s.criminal->nextTargetPostionNumber, c.index);
        EXPECT_EQ(s.criminal->heading(), c.heading(s));
        EXPECT_EQ(s.criminal->isComming, c.comming);
        EXPECT_EQ(s.criminal->isIdle, c.idle);
        EXPECT_EQ(s.criminal->isGoingBack, c.goingBack);
        // The shot changes state and target at once, but the running clip is only expected after
        // the next frame.
        s.world.frames(1);
        EXPECT_TRUE(s.clips->isPlaying("Drifter_Run"));
    }
}

TEST(CriminalScript, FleeingBackEachShotTakesHimOneWaypointBackAndPastTheFirstHeEscapes)
{
    CrimeScene s;
    s.walkIn({3, 6, 9}, {12});
    s.world.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return s.criminal->nextTargetPostionNumber == 2; }));
    // No frame runs between the shots, so walking cannot change the index. From 2 the first shot
    // gives 1, the second 0, and the third stays at 0 because there is no earlier waypoint to turn
    // to.
    for (int expected : {1, 0, 0}) {
        s.shoot();
        EXPECT_EQ(s.criminal->nextTargetPostionNumber, expected);
        EXPECT_EQ(s.criminal->heading(), s.come(expected));
    }
    ASSERT_TRUE(s.runUntil([&] { return s.listener->escapes > 0; }));
    EXPECT_TRUE(s.criminal->isComming) << "he escapes off the approach route";
    // Fleeing counts the index down, so passing the first waypoint takes it below 0. That is the
    // end of the route in this direction, as the route's size is when he leaves normally.
    EXPECT_LT(s.criminal->nextTargetPostionNumber, 0);
}

TEST(CriminalScript, ARunningOrStayingCriminalKeepsHisOwnRoute)
{
    CrimeScene s;
    s.walkIn({5}, {15, 20});
    s.world.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return s.criminal->isIdle; }));
    s.shoot();
    // The first shot ended his stay and set him running; this one finds him already on the leaving
    // route and must neither skip a waypoint nor send him back.
    s.shoot();
    EXPECT_EQ(s.criminal->heading(), s.leave(0)) << "a further shot changes nothing";
    ASSERT_TRUE(s.runUntil([&] { return s.listener->escapes > 0; }))
        << "he runs the whole leaving route";
    EXPECT_EQ(s.criminal->state, CriminalScript::STATE_RUN);
}

TEST(CriminalScript, StartingAsStayingHeLeavesOnHisFirstFrame)
{
    CrimeScene s;
    s.criminal->isIdle = true;
    // One frame is 1/60 s, so with 100 seconds to stay his leaving cannot come from the wait
    // running out.
    s.criminal->timeToStayOnCrimeScene = 100.0f;
    s.criminal->goBackPostions = s.route("leave", {10});
    s.world.frames(1);
    EXPECT_TRUE(s.criminal->isGoingBack);
    EXPECT_FALSE(s.criminal->isIdle);
    EXPECT_EQ(s.criminal->state, CriminalScript::STATE_WALK);
    EXPECT_EQ(s.criminal->heading(), s.leave(0));
}

TEST(CriminalScript, ChangeStateIsGuarded)
{
    struct Case {
        int state, requested, expected;
    };
    // Running gives way to dying but not to walking, and dying gives way to nothing. The first two
    // rows show that the calmer states change freely.
    const Case cases[] = {
        {CriminalScript::STATE_IDLE, CriminalScript::STATE_TALK, CriminalScript::STATE_TALK},
        {CriminalScript::STATE_WALK, CriminalScript::STATE_IDLE, CriminalScript::STATE_IDLE},
        {CriminalScript::STATE_RUN, CriminalScript::STATE_WALK, CriminalScript::STATE_RUN},
        {CriminalScript::STATE_RUN, CriminalScript::STATE_DIE, CriminalScript::STATE_DIE},
        {CriminalScript::STATE_DIE, CriminalScript::STATE_WALK, CriminalScript::STATE_DIE},
        {CriminalScript::STATE_DIE, CriminalScript::STATE_RUN, CriminalScript::STATE_DIE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " -> " << c.requested);
        CrimeScene s;
        // Writing the field goes round the guard, which is the only way to put him back into a
        // state such as STATE_DIE for the second half of the row.
        s.criminal->state = c.state;
        s.criminal->changeState(c.requested);
        EXPECT_EQ(s.criminal->state, c.expected);
        // Scene events reach it by name, with the code as text.
        s.criminal->state = c.state;
        // True is expected in the refused rows too: it tells that the call got through, not that
        // the state changed.
        EXPECT_TRUE(s.man().callOn("CriminalScript", "changeState", {std::to_string(c.requested)}));
        EXPECT_EQ(s.criminal->state, c.expected);
    }
}

TEST(CriminalScript, WarmingByTheFireHeStandsWhereHeIs)
{
    CrimeScene s;
    s.criminal->state = CriminalScript::STATE_TALK;
    s.criminal->goBackPostions = s.route("leave", {10});
    s.world.seconds(1);
    EXPECT_TRUE(s.clips->isPlaying("Drifter_WarmByFire"));
    // Compared exactly, so even a slight drift over the 60 frames would show.
    EXPECT_EQ(s.man().position(), glm::vec3(0));
    EXPECT_EQ(s.criminal->state, CriminalScript::STATE_TALK);
}

TEST(CriminalScript, KilledByTheDamageHandlingHeFallsAsARagdollAndCounts)
{
    CrimeScene s;
    s.walkIn({5, 10}, {15});
    s.world.frames(10);
    // Only the damage handling is called here, so the test also covers the way from there to his
    // script, which must switch him to the ragdoll and count him with the controller.
    s.damage->ApplyDamage(1000, {0, 0, 1}, 100, 0);
    EXPECT_EQ(s.criminal->state, CriminalScript::STATE_DIE);
    EXPECT_FALSE(s.mover->colliderEnabled());
    EXPECT_FALSE(s.hips->isKinematic);
    EXPECT_FALSE(s.clips->enabled());
    EXPECT_EQ(s.controller->criminalsKilled, 1);
}

TEST(CriminalScript, ADeadCriminalStaysDeadAndStill)
{
    CrimeScene s;
    s.walkIn({5, 10}, {15});
    s.world.frames(10);
    // Set going while he is alive and due half a second after his death, well within the two
    // seconds below, so a call already waiting is covered as well as new ones.
    s.criminal->delayedCall("OnBulletFire", 0.5f);
    s.criminal->OnDie();
    const glm::vec3 where = s.man().position();
    const glm::quat facing = s.man().rotation();

    s.criminal->changeState(CriminalScript::STATE_WALK);
    s.shoot();
    s.world.seconds(2);
    EXPECT_EQ(s.criminal->state, CriminalScript::STATE_DIE);
    EXPECT_EQ(s.man().position(), where);
    EXPECT_EQ(s.man().rotation(), facing);
    EXPECT_EQ(s.world.scene().pendingDelayedCalls(), 0u) << "the call came due and did nothing";
}

TEST(CriminalScript, DeadAtTheEscapePointHeDoesNotEscape)
{
    // The living run is the control: it shows that the point 0.2 ahead is reached within the
    // second, so silence in the other run comes from his death.
    for (bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "alive");
        CrimeScene s;
        s.criminal->state = CriminalScript::STATE_WALK;
        s.criminal->isGoingBack = true;
        s.criminal->goBackPostions = s.route("leave", {0.2f});
        if (dead)
            s.criminal->OnDie();
        s.world.seconds(1);
        EXPECT_EQ(s.listener->escapes > 0, !dead);
    }
}

TEST(CriminalScript, WhilePausedHeNeitherMovesNorTurnsNorWaits)
{
    struct Case {
        const char* name;
        bool staying;
    };
    for (const Case& c : {Case {"walking in", false}, Case {"staying", true}}) {
        SCOPED_TRACE(c.name);
        CrimeScene s;
        s.walkIn({5, 10}, {15});
        // Moved to the side so that he has to turn on his way. With a waypoint straight ahead, a
        // turn made during the pause would go unnoticed.
        s.come(0)->setPosition({5, 0, 5});
        s.world.frames(1);
        if (c.staying) {
            ASSERT_TRUE(s.runUntil([&] { return s.criminal->isIdle; }));
        }
        s.world.engine->time().setTimeScale(0.0f);
        const glm::vec3 where = s.man().position();
        const glm::vec3 facing = s.man().forward();
        const float stay = s.criminal->stayLeft();
        // Twice the one-second stay, so a wait that ignored the time scale would run out and end
        // isIdle.
        s.world.seconds(2);
        EXPECT_EQ(s.man().position(), where);
        EXPECT_NEAR(glm::dot(s.man().forward(), facing), 1.0f, 1e-5f);
        EXPECT_EQ(s.criminal->stayLeft(), stay);
        EXPECT_EQ(s.criminal->isIdle, c.staying);
    }
}

TEST(CriminalScript, MissingRoutesLeaveHimWithoutAWaypointInsteadOfReadingPastThem)
{
    struct Case {
        const char* name;
        bool comming, idle;
    };
    // No routes are set in any row, so each phase meets an empty list, both on the first frame and
    // when the shot makes him choose a target.
    const Case cases[] = {
        {"approaching without an approach route", true, false},
        {"staying without a leaving route", false, true},
        {"no phase and no leaving route", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrimeScene s;
        s.criminal->state = CriminalScript::STATE_WALK;
        s.criminal->isComming = c.comming;
        s.criminal->isIdle = c.idle;
        s.world.frames(1);
        s.shoot();
        s.world.seconds(1);
        EXPECT_EQ(s.criminal->heading(), nullptr);
        EXPECT_EQ(s.criminal->state, CriminalScript::STATE_RUN);
        EXPECT_GT(s.man().position().z, 5.0f) << "he runs straight on";
        // An empty route must not count as one he has finished.
        EXPECT_EQ(s.listener->escapes, 0);
    }
}

TEST(CriminalScript, ASceneFileSetsHimUpAsTheEditorDoes)
{
    TestWorld w;
    // The keys are the field names exactly as the code spells them, and the waypoints are given by
    // scene path. The state is stored as a bare number, and 3 has to give the walking clip below,
    // so renumbering the states would change what scene files mean. There is no ragdoll body or
    // GameController here, so he must start without them.
    w.loadText(R"({"name": "Street", "objects": [
      {"name": "Come", "children": [{"name": "A", "position": [0, 0, 5]}, {"name": "B", "position": [0, 0, 10]}]},
      {"name": "Leave", "children": [{"name": "C", "position": [0, 0, 15]}]},
      {"name": "Criminal", "components": [
        {"type": "CharacterMover"}, {"type": "ClipPlayer"}, {"type": "DamageManager"},
        {"type": "CriminalScript", "state": 3, "speed": 4, "isComming": true, "timeToStayOnCrimeScene": 3,
         "comePositions": ["/Come/A", "/Come/B"], "goBackPostions": ["/Leave/C"]}]}]})");
    w.frames(1);
    SceneObject* man = w.scene().findPath("/Criminal");
    ASSERT_TRUE(man);
    CriminalScript* criminal = man->getBehaviour<CriminalScript>();
    ASSERT_TRUE(criminal);
    EXPECT_EQ(criminal->heading(), w.scene().findPath("/Come/A"));
    // The speed of 4 from the file over one frame of 1/60 s gives about 0.067, so he already moves
    // on his first frame.
    EXPECT_FLOAT_EQ(man->position().z, 4.0f / 60.0f);
    EXPECT_TRUE(man->getBehaviour<ClipPlayer>()->isPlaying("Drifter_Walking"));
}

} // namespace
