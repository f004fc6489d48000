/*
 * Plays a courier's meeting in a small simulated world and checks what he does after set numbers
 * of frames or once a condition comes true. MeetingPoint builds the scene and puts its parts
 * within reach; tests that need a route give him one before the first frame, as that frame starts
 * him walking. Control then goes along the approach waypoints, through a timed wait and out along
 * the leaving ones, while shots, death or a pause interrupt it. Results are read from his state,
 * phase flags and waypoint index, and from the listener's record of what was announced.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/GangsterWithBriefcase.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace {

// Writes down the hand-over and the escapes, in the order they are heard.
class HandOverListener : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterWithBriefcaseTestListener";
    static void reflect(ClassBuilder<HandOverListener>& c)
    {
        // These names must match the ones MeetingPoint subscribes to, since AddObserver is given a
        // name and no function.
        c.op("takeNow", &HandOverListener::takeNow).op("escaped", &HandOverListener::escaped);
    }

    // One list for both events instead of two counters, so that a test can check their order as
    // well as their number.
    std::vector<std::string> heard;

    void takeNow() { heard.push_back("takeNow"); }
    void escaped() { heard.push_back("escaped"); }
    int count(const std::string& name) const
    {
        // std::count returns a signed difference type; the cast lets tests compare the result with
        // plain int values.
        return static_cast<int>(std::count(heard.begin(), heard.end(), name));
    }
};

// A courier on the ground plane at the origin facing +Z, walking at 2 m/s, with the scene parts
// he relies on (mover, an animation driver, a ragdoll body on his hips, damage handling), his
// routes of waypoints along +Z, the mission controller and a listener.
struct MeetingPoint {
    // Chooses the animation driver: true gives him a StateAnimator, false a ClipPlayer. The
    // pointer to the other one stays null, so a test may use `clips` only with the default and
    // `animator` only with true.
    explicit MeetingPoint(bool stateAnimator = false)
    {
        world.registry.add<HandOverListener>();
        Scene& scene = world.scene();
        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        listener = &holder.addBehaviour<HandOverListener>();
        center().AddObserver(*listener, "takeNow");
        center().AddObserver(*listener, "escaped");

        SceneObject& man = scene.createObject("Courier");
        mover = &man.addBehaviour<CharacterMover>();
        if (stateAnimator)
            animator = &man.addBehaviour<StateAnimator>();
        else
            clips = &man.addBehaviour<ClipPlayer>();
        hips = &scene.createObject("Hips", &man).addBehaviour<PhysicsBody>();
        damage = &man.addBehaviour<DamageManager>();
        courier = &man.addBehaviour<GangsterWithBriefcase>();
        courier->speed = 2;
        // At 60 frames a second the wait lasts about 60 frames. Tests that need no wait set this
        // to 0 before he starts.
        courier->timeToStayOnCrimeScene = 1.0f;
    }

    NotificationCenter& center() { return world.center(); }
    SceneObject& man() { return courier->object(); }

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

    void walkIn(std::initializer_list<float> come, std::initializer_list<float> leave)
    {
        // The approach phase is chosen by this flag and not by the presence of a route, so it is
        // set together with the waypoints. The leaving route waits unused until the approach and
        // the wait are over, or a shot cuts the wait short.
        courier->isComming = true;
        courier->comePositions = route("come", come);
        courier->goBackPostions = route("leave", leave);
    }

    // Frames until `done` holds, for at most `limit` seconds of play; whether it came.
    bool runUntil(const std::function<bool()>& done, float limit = 30.0f)
    {
        // The default limit of 30 s gives 1800 frames. The condition is tested before each frame,
        // so one that already holds costs no time, and otherwise the caller sees the world just as
        // the frame that fulfilled it left it.
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            if (done())
                return true;
            world.frames(1);
        }
        // Tests once more, because the last frame of the loop may be the one that brought it
        // about.
        return done();
    }

    // The notification is handled within this call: tests check his new state and heading right
    // after it, with no frame in between.
    void shoot() { center().PostNotification(nullptr, "OnBulletFire"); }
    SceneObject* come(int i) const
    {
        // A negative index turns into a huge size_t, so at() throws for it just as for one past
        // the end.
        return courier->comePositions.at(static_cast<size_t>(i)).get();
    }
    SceneObject* leave(int i) const
    {
        return courier->goBackPostions.at(static_cast<size_t>(i)).get();
    }
    // How far he is from a waypoint, over the ground.
    float apartFrom(const SceneObject* point) const
    {
        const glm::vec3 d = point->position() - courier->object().position();
        // Height is left out, so a difference in level between him and a waypoint does not count
        // as distance.
        return glm::length(glm::vec2(d.x, d.z));
    }

    // Holds the scene that the pointers below point into; they own nothing and are good for as
    // long as this world lives.
    TestWorld world;
    GameController* controller = nullptr;
    HandOverListener* listener = nullptr;
    GangsterWithBriefcase* courier = nullptr;
    CharacterMover* mover = nullptr;
    ClipPlayer* clips = nullptr;
    StateAnimator* animator = nullptr;
    PhysicsBody* hips = nullptr;
    DamageManager* damage = nullptr;
};

TEST(GangsterWithBriefcase, HeWalksInWaitsHandsOverOnceLeavesAndEscapes)
{
    MeetingPoint s;
    // Set to something other than walking on purpose, to show that his first frame overrides it.
    s.courier->state = GangsterWithBriefcase::STATE_IDLE;
    s.walkIn({5, 10}, {15, 20});
    s.world.frames(1);
    EXPECT_EQ(s.courier->state, GangsterWithBriefcase::STATE_WALK) << "he always starts walking";
    EXPECT_TRUE(s.hips->isKinematic) << "the ragdoll follows the animation";
    EXPECT_EQ(s.courier->heading(), s.come(0));

    ASSERT_TRUE(s.runUntil([&] { return s.courier->isIdle; }));
    EXPECT_FALSE(s.courier->isComming);
    EXPECT_EQ(s.courier->state, GangsterWithBriefcase::STATE_IDLE);
    // The frame in which he arrives takes nothing off the wait; one frame's countdown would
    // already leave about 0.983.
    EXPECT_FLOAT_EQ(s.courier->waitLeft(), 1.0f);
    EXPECT_TRUE(s.listener->heard.empty());

    ASSERT_TRUE(s.runUntil([&] { return s.courier->isGoingBack; }));
    // Comparing the whole list also shows that there was one hand-over and no escape so far.
    EXPECT_EQ(s.listener->heard, std::vector<std::string> {"takeNow"})
        << "the hand-over comes as the wait ends";
    EXPECT_FALSE(s.courier->isIdle);
    EXPECT_EQ(s.courier->state, GangsterWithBriefcase::STATE_WALK);
    EXPECT_EQ(s.courier->heading(), s.leave(0));

    ASSERT_TRUE(s.runUntil([&] { return s.listener->count("escaped") > 0; }));
    EXPECT_EQ(s.listener->heard.front(), "takeNow");
    EXPECT_EQ(s.listener->count("takeNow"), 1);
    EXPECT_EQ(s.courier->heading(), s.leave(1)) << "he stays on the escape point";
    // With two leaving waypoints the index ends at 2, one past the last, while heading() still
    // gives the waypoint at index 1.
    EXPECT_EQ(s.courier->nextTargetPostionNumber, 2);
}

// He is at an approach waypoint from 1.5 m, at a leaving one only from 1 m: the frame he turns
// for the next waypoint finds him between the two radii (a step at 2 m/s is 3 cm).
TEST(GangsterWithBriefcase, HeIsAtAnApproachWaypointFromFurtherThanAtALeavingOne)
{
    MeetingPoint s;
    s.courier->timeToStayOnCrimeScene = 0.0f;
    // The leaving route begins where the approach ends, at 10, and has a point after 15. Reaching
    // 15 therefore shows as a change of heading to leave(2), which arriving at a last waypoint
    // would not.
    s.walkIn({5, 10}, {10, 15, 20});
    s.world.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return s.courier->heading() == s.come(1); }));
    // The first frame inside 1.5 m finds him at least about 1.467 m away, so 1.45 leaves a little
    // slack. A smaller radius for approaching would fail here.
    EXPECT_GT(s.apartFrom(s.come(0)), 1.45f);
    EXPECT_LT(s.apartFrom(s.come(0)), GangsterWithBriefcase::kApproachArrivalRadius);

    ASSERT_TRUE(s.runUntil([&] { return s.courier->heading() == s.leave(2); }));
    EXPECT_GT(s.apartFrom(s.leave(1)), 0.95f);
    // This bound tells the two radii apart: with the approach radius he would turn at about 1.47
    // m, well outside it.
    EXPECT_LT(s.apartFrom(s.leave(1)), GangsterWithBriefcase::kLeavingArrivalRadius);
}

TEST(GangsterWithBriefcase, AShotMakesHimRunAccordingToHisPhaseAndCallsTheHandOverOff)
{
    struct Case {
        const char* name;
        // Brings him into the phase, once he has started.
        std::function<bool(MeetingPoint&)> reach;
        int index;
        // A function and not a pointer, because the waypoints do not exist until the case has
        // built its own MeetingPoint.
        std::function<SceneObject*(MeetingPoint&)> heading;
        bool comming, idle, goingBack;
    };
    // A shot on the approach takes the index one back, from 1 to 0, but not below 0. During the
    // wait it starts the leaving route at 0, and on the leaving route it keeps the index, here 1.
    const Case cases[] = {
        {"approaching the second waypoint: back to the first",
            [](MeetingPoint& s) {
                return s.runUntil([&] { return s.courier->nextTargetPostionNumber == 1; });
            },
            0, [](MeetingPoint& s) { return s.come(0); }, true, false, false},
        {"approaching the first waypoint: on to it", [](MeetingPoint&) { return true; }, 0,
            [](MeetingPoint& s) { return s.come(0); }, true, false, false},
        {"waiting: leaving at a run",
            [](MeetingPoint& s) { return s.runUntil([&] { return s.courier->isIdle; }); }, 0,
            [](MeetingPoint& s) { return s.leave(0); }, false, false, true},
        {"leaving: on along the same route",
            [](MeetingPoint& s) {
                return s.runUntil([&] {
                    // The index alone is not enough: it is also 1 on the way to the second
                    // approach waypoint, so the flag must confirm that he is leaving.
                    return s.courier->nextTargetPostionNumber == 1 && s.courier->isGoingBack;
                });
            },
            1, [](MeetingPoint& s) { return s.leave(1); }, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingPoint s;
        s.walkIn({5, 10}, {15, 20, 25});
        s.world.frames(1);
        ASSERT_TRUE(c.reach(s));
        // Counted before the shot because the leaving case has had its hand-over by now and starts
        // from 1, the others from 0.
        const int handOvers = s.listener->count("takeNow");
        s.shoot();
        EXPECT_EQ(s.courier->state, GangsterWithBriefcase::STATE_RUN);
        EXPECT_EQ(s.courier->nextTargetPostionNumber, c.index);
        EXPECT_EQ(s.courier->heading(), c.heading(s));
        EXPECT_EQ(s.courier->isComming, c.comming);
        EXPECT_EQ(s.courier->isIdle, c.idle);
        EXPECT_EQ(s.courier->isGoingBack, c.goingBack);
        // The shot changes the state at once, but the clip is looked at after a frame has had the
        // chance to apply that state.
        s.world.frames(1);
        EXPECT_TRUE(s.clips->isPlaying("walk")) << "the run has no clip of its own";
        ASSERT_TRUE(s.runUntil([&] { return s.listener->count("escaped") > 0; }));
        EXPECT_EQ(s.listener->count("takeNow"), handOvers) << "no hand-over after a shot";
    }
}

TEST(GangsterWithBriefcase, FleeingBackEachShotTakesHimOneWaypointBackAndPastTheFirstHeEscapes)
{
    MeetingPoint s;
    s.walkIn({4, 8, 12}, {16});
    s.world.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return s.courier->nextTargetPostionNumber == 2; }));
    // No frames pass between the shots, so the index moves by the shots alone: 2 to 1, 1 to 0,
    // then 0 again. A shot does not take him past the first waypoint; he has to get there on foot.
    for (int expected : {1, 0, 0}) {
        s.shoot();
        EXPECT_EQ(s.courier->nextTargetPostionNumber, expected);
        EXPECT_EQ(s.courier->heading(), s.come(expected));
    }
    ASSERT_TRUE(s.runUntil([&] { return s.listener->count("escaped") > 0; }));
    EXPECT_TRUE(s.courier->isComming) << "he escapes off the approach route";
    // Running back counts the index down, and passing waypoint 0 makes it negative. That is the
    // escape here, and the leaving route at 16 is never used.
    EXPECT_LT(s.courier->nextTargetPostionNumber, 0);
}

TEST(GangsterWithBriefcase, AFurtherShotWhileHeRunsAwayChangesNothing)
{
    MeetingPoint s;
    s.walkIn({5}, {15, 20});
    s.world.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return s.courier->isIdle; }));
    s.shoot();
    // The first shot ended the wait and set him running to leave(0); the second must neither skip
    // that waypoint nor send him back.
    s.shoot();
    EXPECT_EQ(s.courier->heading(), s.leave(0));
    ASSERT_TRUE(s.runUntil([&] { return s.listener->count("escaped") > 0; }))
        << "he runs the whole leaving route";
    EXPECT_EQ(s.courier->state, GangsterWithBriefcase::STATE_RUN);
}

// What each state shows: with a StateAnimator its two parameters, set every frame; without one
// the clip of the state.
TEST(GangsterWithBriefcase, EachStateShowsItsAnimationThroughWhicheverDriverHeHas)
{
    struct Case {
        int state;
        bool running, idle;
        const char* clip;
    };
    // Standing and talking look alike. Running differs from walking in the StateAnimator's
    // parameter, while a ClipPlayer shows "walk" for both.
    const Case cases[] = {
        {GangsterWithBriefcase::STATE_IDLE, false, true, "Idle"},
        {GangsterWithBriefcase::STATE_TALK, false, true, "Idle"},
        {GangsterWithBriefcase::STATE_WALK, false, false, "walk"},
        {GangsterWithBriefcase::STATE_RUN, true, false, "walk"},
    };
    for (const Case& c : cases)
        for (bool stateAnimator : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                << "state " << c.state << (stateAnimator ? ", StateAnimator" : ", ClipPlayer"));
            MeetingPoint s(stateAnimator);
            // So far off that he cannot arrive within the two frames played, which keeps an
            // arrival from changing the state under test.
            s.courier->goBackPostions = s.route("leave", {100});
            s.world.frames(1);
            // Written after the first frame, since starting would replace it with STATE_WALK.
            s.courier->state = c.state;
            if (stateAnimator) {
                // Set otherwise by someone else: the next frame sets them again.
                s.animator->setBool("isRuning", !c.running);
                s.animator->setBool("isIdle", !c.idle);
            }
            s.world.frames(1);
            if (stateAnimator) {
                EXPECT_EQ(s.animator->getBool("isRuning"), c.running);
                EXPECT_EQ(s.animator->getBool("isIdle"), c.idle);
            } else {
                EXPECT_TRUE(s.clips->isPlaying(c.clip));
            }
        }
}

TEST(GangsterWithBriefcase, ChangeStateIsGuarded)
{
    struct Case {
        int state, requested, expected;
    };
    // Running gives way to death but not to walking, and death gives way to nothing. No frames are
    // played here, so he needs no route.
    const Case cases[] = {
        {GangsterWithBriefcase::STATE_IDLE, GangsterWithBriefcase::STATE_TALK,
            GangsterWithBriefcase::STATE_TALK},
        {GangsterWithBriefcase::STATE_WALK, GangsterWithBriefcase::STATE_IDLE,
            GangsterWithBriefcase::STATE_IDLE},
        {GangsterWithBriefcase::STATE_RUN, GangsterWithBriefcase::STATE_WALK,
            GangsterWithBriefcase::STATE_RUN},
        {GangsterWithBriefcase::STATE_RUN, GangsterWithBriefcase::STATE_DIE,
            GangsterWithBriefcase::STATE_DIE},
        {GangsterWithBriefcase::STATE_DIE, GangsterWithBriefcase::STATE_WALK,
            GangsterWithBriefcase::STATE_DIE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " -> " << c.requested);
        MeetingPoint s;
        s.courier->state = c.state;
        s.courier->changeState(c.requested);
        EXPECT_EQ(s.courier->state, c.expected);
        // Scene events reach it by name, with the code as text.
        s.courier->state = c.state;
        // True means that the method was found and called, not that the state changed: a refused
        // request such as run to walk returns true as well.
        EXPECT_TRUE(
            s.man().callOn("GangsterWithBriefcase", "changeState", {std::to_string(c.requested)}));
        EXPECT_EQ(s.courier->state, c.expected);
    }
}

TEST(GangsterWithBriefcase, KilledByTheDamageHandlingHeFallsAsARagdollAndCounts)
{
    for (bool stateAnimator : {false, true}) {
        SCOPED_TRACE(stateAnimator ? "StateAnimator" : "ClipPlayer");
        MeetingPoint s(stateAnimator);
        s.walkIn({5, 10}, {15});
        s.world.frames(10);
        s.damage->ApplyDamage(1000, {0, 0, 1}, 100, 0);
        EXPECT_EQ(s.courier->state, GangsterWithBriefcase::STATE_DIE);
        // Death has to switch three things together: the mover's collider goes off, the hips pass
        // from animation to physics, and the driver stops so that it no longer poses the body.
        EXPECT_FALSE(s.mover->colliderEnabled());
        EXPECT_FALSE(s.hips->isKinematic);
        // The cast gives both branches a common type; pointers to two unrelated behaviours could
        // not stand in one conditional expression.
        const Behaviour* driver = stateAnimator ? static_cast<Behaviour*>(s.animator) : s.clips;
        EXPECT_FALSE(driver->enabled());
        EXPECT_EQ(s.controller->criminalsKilled, 1);
    }
}

// Dead at the meeting point or on the escape point, he neither moves nor hands over nor
// escapes, and ignores shots and state changes.
TEST(GangsterWithBriefcase, ADeadCourierStaysDeadAndStill)
{
    struct Case {
        const char* name;
        bool atEscapePoint;
    };
    for (const Case& c : {Case {"waiting", false}, Case {"at the escape point", true}}) {
        SCOPED_TRACE(c.name);
        MeetingPoint s;
        if (c.atEscapePoint) {
            s.courier->isGoingBack = true;
            // At 0.2 m he stands within the 1 m leaving radius from the start.
            s.courier->goBackPostions = s.route("leave", {0.2f});
        } else {
            // At 1 m the waypoint is inside the 1.5 m approach radius, so his first frame already
            // brings him to the meeting point.
            s.walkIn({1}, {15});
        }
        s.world.frames(1);
        s.courier->OnDie();
        // On the escape point he has escaped once already, in his first frame.
        s.listener->heard.clear();
        const glm::vec3 where = s.man().position();
        s.courier->changeState(GangsterWithBriefcase::STATE_WALK);
        s.shoot();
        // Twice the 1 s wait, so a timer still running after his death would have announced the
        // hand-over by now.
        s.world.seconds(2);
        EXPECT_EQ(s.courier->state, GangsterWithBriefcase::STATE_DIE);
        EXPECT_EQ(s.man().position(), where);
        EXPECT_TRUE(s.listener->heard.empty());
    }
}

TEST(GangsterWithBriefcase, WhilePausedHeNeitherMovesNorWaits)
{
    MeetingPoint s;
    s.walkIn({1, 5}, {15});
    s.world.frames(1);
    s.world.engine->time().setTimeScale(0.0f);
    const glm::vec3 where = s.man().position();
    // Frames go on while game time stands still. Unpaused, he would be more than 3 m further on
    // after this.
    s.world.seconds(2);
    EXPECT_EQ(s.man().position(), where);

    // Time must run again before runUntil, or he would never reach the meeting point and the limit
    // would run out.
    s.world.engine->time().setTimeScale(1.0f);
    ASSERT_TRUE(s.runUntil([&] { return s.courier->isIdle; }));
    s.world.engine->time().setTimeScale(0.0f);
    // Three times the length of the wait: had it gone on counting, he would have handed over and
    // left.
    s.world.seconds(3);
    EXPECT_TRUE(s.courier->isIdle);
    EXPECT_TRUE(s.listener->heard.empty());
}

} // namespace
