/*
 * Tests the free functions of CharacterSteps: guarding state codes, judging arrival, steering,
 * moving, picking waypoints, ragdolls, and the bystanders' turns and looks. Many cases are tables
 * of inputs and expected values. The turning cases go further: FigureOnTheGround loads a figure
 * and a waypoint, the test plays frame after frame, and a TurnTrack keeps the worst readings,
 * which are compared with limits at the end. Random draws come from fixed seeds, so a run can be
 * repeated.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/CharacterSteps.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace CharacterSteps;

namespace {

// Serves as radians and as world units alike.
constexpr float kEps = 1e-4f;
constexpr glm::vec3 kForward {0, 0, 1};

float angleBetween(const glm::vec3& a, const glm::vec3& b)
{
    // Works for vectors of any length, so a target point can be passed as a direction. It also
    // stays accurate near 0 and near a half turn, where the arc cosine of a dot product loses its
    // digits.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
}

void expectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// --- State code ------------------------------------------------------------------------------

constexpr int kDead = 6;
constexpr int kRun = 4;

TEST(CharacterSteps, TheGuardedSetterNeverLeavesTheDeadCode)
{
    struct Case {
        int state, requested, expected;
    };
    // The dead code can be entered from another state, but the last two rows show that no request
    // leads out of it again.
    const Case cases[] = {{1, 3, 3}, {3, 5, 5}, {kRun, 1, 1}, {1, kDead, kDead}, {kDead, 1, kDead},
        {kDead, kRun, kDead}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " -> " << c.requested);
        EXPECT_EQ(guardedState(c.state, c.requested, kDead), c.expected);
    }
}

TEST(CharacterSteps, RunnersThatKeepRunningTakeOnlyDeath)
{
    struct Case {
        int state, requested, expected;
    };
    // Differs from the plain guard in the first two rows: a runner asked to walk or stand keeps
    // running. The run code itself can still be entered from a walk.
    const Case cases[] = {{kRun, 3, kRun}, {kRun, 1, kRun}, {kRun, kDead, kDead}, {3, kRun, kRun},
        {1, 2, 2}, {kDead, 3, kDead}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " -> " << c.requested);
        EXPECT_EQ(guardedStateKeepingRunners(c.state, c.requested, kDead, kRun), c.expected);
    }
}

TEST(CharacterSteps, SceneEventsPassStateCodesAsWholeNumbers)
{
    EXPECT_EQ(parseStateCode("3"), 3);
    EXPECT_EQ(parseStateCode("-1"), -1);
    // The whole text has to be the number. A digit at the front, a fraction or a leading space
    // gives no value, not a 3, a 2 or a 0.
    for (const char* text : {"", "x", "3a", "2.5", " 3"})
        EXPECT_FALSE(parseStateCode(text).has_value()) << '"' << text << '"';
}

// --- Arrival tests ---------------------------------------------------------------------------

TEST(CharacterSteps, ArrivalTestsMeasureWhatTheyName)
{
    struct Case {
        const char* name;
        glm::vec3 position, target;
        float radius;
        // The last of these compares how far the two points lie from the origin, not from each
        // other: (10, 0, 0) and (0, 0, 10) are both 10 away from it and count as arrived, though
        // they are some 14 units apart.
        bool horizontal, full, originDistance;
    };
    const Case cases[] = {
        {"close by", {0, 0, 0}, {0.5f, 0, 0.5f}, 1, true, true, true},
        {"straight above: only the height differs", {0, 0, 0}, {0.3f, 5, 0}, 1, true, false, false},
        {"exactly at the radius is not there", {0, 0, 0}, {1, 0, 0}, 1, false, false, false},
        {"far apart, as far from the origin", {10, 0, 0}, {0, 0, 10}, 1, false, false, true},
        {"far apart on one ray from the origin", {10, 0, 0}, {20, 0, 0}, 1, false, false, false},
        {"on the point itself", {3, 1, 4}, {3, 1, 4}, 0.5f, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(arrivedHorizontal(c.position, c.target, c.radius), c.horizontal);
        EXPECT_EQ(arrivedFull(c.position, c.target, c.radius), c.full);
        EXPECT_EQ(arrivedByOriginDistance(c.position, c.target, c.radius), c.originDistance);
    }
}

// --- Steering --------------------------------------------------------------------------------

struct SteerCase {
    const char* name;
    bool flat;
    glm::vec3 target;
    // Radians a second and seconds; their product is the most a call may turn.
    float turnRate, deltaTime;
    // Radians turned, and whether it ends up pitched.
    float expectedTurn;
    bool pitched;
};

TEST(CharacterSteps, SteeringTurnsTheObjectByTheRateTimesTheFrame)
{
    // The expected turn is the smaller of two angles: rate times time, and the angle to the
    // target. A rate of 5 over 0.02 s allows 0.1. The target at (0.1, 0, 10) is about 0.01 away,
    // so it is faced at once; in the last row 5 radians are allowed and the eighth of a turn is
    // completed.
    const SteerCase cases[] = {
        {"flat, to the right", true, {10, 0, 0}, 5, 0.02f, 0.1f, false},
        {"flat, at a point above: stays upright", true, {10, 10, 0}, 5, 0.02f, 0.1f, false},
        {"full, at a point above: pitches", false, {0, 10, 10}, 5, 0.02f, 0.1f, true},
        {"flat, near enough to face it at once", true, {0.1f, 0, 10}, 5, 0.02f,
            std::atan2(0.1f, 10.0f), false},
        {"paused: a frame of no time turns nothing", true, {10, 0, 0}, 5, 0.0f, 0.0f, false},
        {"flat, straight behind: round, not over the top", true, {0, 0, -10}, 5, 0.06f, 0.3f,
            false},
        {"full, straight behind: round as well", false, {0, 0, -10}, 5, 0.06f, 0.3f, false},
        {"full, a hair off straight behind", false, {0.0001f, 0, -10}, 5, 0.1f, 0.5f, false},
        {"flat, behind and above: round, level", true, {0, 10, -10}, 5, 0.02f, 0.1f, false},
        {"full, straight above: pitches up", false, {0, 10, 0}, 5, 0.02f, 0.1f, true},
        {"full, within the limit: along the direction at once", false, {10, 0, 10}, 5, 1.0f,
            glm::quarter_pi<float>(), false},
    };
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SceneObject& o = w.scene().createObject("walker");
        if (c.flat)
            steerFlat(o, c.target, c.turnRate, c.deltaTime);
        else
            steerFull(o, c.target, c.turnRate, c.deltaTime);
        // The object starts at the origin facing +Z, so kForward is its old facing and the target
        // point is also the direction to it.
        EXPECT_NEAR(angleBetween(kForward, o.forward()), c.expectedTurn, kEps);
        EXPECT_EQ(std::abs(o.forward().y) > kEps, c.pitched);
        // A target straight behind could be reached by tipping over backwards, with the very same
        // angle turned. The up axis tells the two ways apart.
        EXPECT_GT(o.up().y, 0.0f) << "the world's up stays up";
        EXPECT_NEAR(o.right().y, 0.0f, kEps) << "it never rolls";
        // The size of the turn alone would also fit a turn away from the target. A paused frame is
        // left out, as it gets no closer.
        if (c.expectedTurn > 0.0f) {
            EXPECT_LT(angleBetween(o.forward(), c.target), angleBetween(kForward, c.target));
        }
    }
}

TEST(CharacterSteps, SteeringAtTheOwnPositionKeepsTheFacing)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("walker");
    o.setPosition({2, 0, 3});
    o.setEulerAngles({0, 40, 0});
    const glm::quat before = o.rotation();
    // Five units straight above: once the height is dropped, nothing is left of the direction.
    // Normalising that would give values that are not numbers, and the check below would fail on
    // them.
    steerFlat(o, {2, 5, 3}, 5, 0.1f);
    steerFull(o, {2, 0, 3}, 5, 0.1f);
    // The dot product of two unit quaternions is 1 when they are the same rotation.
    EXPECT_NEAR(glm::dot(before, o.rotation()), 1.0f, kEps);
}

// The shipped figure on level ground, facing -Z as the street's criminal does (his heading on
// the seam of the half turn), and a waypoint given in his own frame: +Z ahead, +Y above.
struct FigureOnTheGround {
    // `components` is scene text pasted behind the clip player's entry, so it has to begin with a
    // comma, or be empty for a figure with no script.
    FigureOnTheGround(const glm::vec3& waypoint, const std::string& components)
    {
        // Turns the waypoint from the figure's frame into the world's: 20 ahead of him, (0, 0,
        // 20), becomes (0, 0, -20).
        const glm::vec3 at = kStart * waypoint;
        w.loadText(R"({"objects": [
          {"name": "Ground", "scale": [400, 1, 400],
           "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
          {"name": "Waypoint", "position": [)"
            + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z)
            + R"(]},
          {"template": "figure", "name": "Man", "rotation": [0, 180, 0],
           "components": [{"type": "CharacterMover"}, {"type": "ClipPlayer"})"
            + components + "]}]}");
        man = w.scene().findPath("/Man");
        target = w.scene().findPath("/Waypoint");
    }

    // Has to stay the same half turn as the rotation written into the scene text, or the waypoints
    // would no longer lie where their names say.
    static inline const glm::quat kStart = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
    TestWorld w {LONGSHOT_SCENES_DIR};
    SceneObject* man = nullptr;
    SceneObject* target = nullptr;
};

// What a turn looked like, frame by frame.
struct TurnTrack {
    // Radians his up axis leaned from the world's beyond what `allowedTilt` let it; how far his
    // right axis left the level; metres between his feet and the ground.
    float worstTilt = 0, worstRoll = 0, worstHeight = 0;
    // The widest turn of one frame, radians.
    float worstStep = 0;
    // Needed beside the worst values, because std::max keeps its first argument when the second is
    // not a number: a broken pose would leave them looking fine.
    bool finite = true;
    // Radians between his facing and the way to the waypoint once the turn is done.
    float miss = 0;

    // To be called once after each frame, since the step is measured against the facing of the
    // previous call.
    void record(const SceneObject& man, float ground, float allowedTilt = 0)
    {
        const glm::vec3 values[] = {man.position(), man.up(), man.right(), man.forward()};
        for (const glm::vec3& v : values)
            finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        // A lean within the allowance gives a negative number, which the maximum ignores.
        worstTilt = std::max(worstTilt, angleBetween(man.up(), {0, 1, 0}) - allowedTilt);
        worstRoll = std::max(worstRoll, std::abs(man.right().y));
        worstHeight = std::max(worstHeight, std::abs(man.position().y - ground));
        if (last)
            worstStep = std::max(worstStep, angleBetween(*last, man.forward()));
        // Stored after the comparison, or each step would be measured against itself.
        last = man.forward();
    }

private:
    // Empty until the first record, which therefore counts no step.
    std::optional<glm::vec3> last;
};

glm::vec3 around(float degrees, float up = 0)
{
    const float radians = glm::radians(degrees);
    // Zero degrees is straight ahead and 90 is +X: around(90) gives (20, 0, 0), up to rounding.
    return {20.0f * std::sin(radians), up, 20.0f * std::cos(radians)};
}

constexpr float kUpright = glm::radians(1.0f);
constexpr float kOnTheGround = 0.03f;
// The criminal's turn rate over a frame of 1/60 s.
constexpr float kFrameTurn = 5.0f / 60.0f + kEps;
// Long enough for the widest turn at the criminal's rate, then a walk.
constexpr int kTurnFrames = 90;
constexpr int kWalkFrames = 90;

struct TurnCase {
    const char* name;
    glm::vec3 waypoint;
};

// The waypoint straight behind is written out because the sine of 180 degrees in around() does not
// come out as exactly zero.
const TurnCase kTurns[] = {
    {"straight ahead", around(0)},
    {"a quarter turn", around(90)},
    {"179 degrees", around(179)},
    {"straight behind", {0, 0, -20}},
    {"behind and above", around(180, 10)},
};

TEST(CharacterSteps, ACriminalTurningBackStaysUprightAndOnTheGround)
{
    for (const TurnCase& c : kTurns) {
        SCOPED_TRACE(c.name);
        // Here the script does the steering itself; the test merely plays frames and watches.
        FigureOnTheGround scene(c.waypoint, R"(, {"type": "CriminalScript", "state": 4,
            "speed": 1.5, "isGoingBack": true, "goBackPostions": ["/Waypoint"]})");
        ASSERT_NE(scene.man, nullptr);
        TurnTrack track;
        for (int i = 0; i < kTurnFrames + kWalkFrames; ++i) {
            scene.w.frames(1);
            // No lean is allowed, even for the waypoint 10 units up: this walker has to stay
            // upright whatever the height of his target.
            track.record(*scene.man, 0.0f);
            // A half turn at 5/60 radian a frame takes 38 frames, so by frame 90 the turn is long
            // done and what remains is the error of his heading.
            if (i == kTurnFrames) {
                glm::vec3 way = scene.target->position() - scene.man->position();
                // He steers level, so his heading is compared with the level part of the way.
                way.y = 0;
                track.miss = angleBetween(scene.man->forward(), way);
            }
        }
        EXPECT_TRUE(track.finite);
        EXPECT_LT(track.worstTilt, kUpright);
        EXPECT_LT(track.worstHeight, kOnTheGround);
        EXPECT_LT(track.worstStep, kFrameTurn);
        EXPECT_LT(track.miss, 0.02f) << "he turns to the waypoint";
    }
}

// A mover walker steering fully, as cars and the aiming killer do: he pitches toward a point
// above him, never further than it is above him, never rolls, and his feet stay on the ground.
TEST(CharacterSteps, FullSteeringPitchesWithoutRollingAndAWalkerKeepsHisFeetDown)
{
    std::vector<TurnCase> turns(std::begin(kTurns), std::end(kTurns));
    // Added for this test alone: a point straight overhead has no level heading, so it says
    // something about full steering only.
    turns.push_back({"straight above", {0, 10, 0}});
    for (const TurnCase& c : turns) {
        SCOPED_TRACE(c.name);
        FigureOnTheGround scene(c.waypoint, "");
        ASSERT_NE(scene.man, nullptr);
        CharacterMover& mover = *scene.man->getBehaviour<CharacterMover>();
        scene.w.frames(2); // colliders take their poses at the first physics step
        // The height he has settled at, not zero, so that the track measures how far the steering
        // lifts or sinks him.
        const float ground = scene.man->position().y;
        TurnTrack track;
        for (int i = 0; i < kTurnFrames + kWalkFrames; ++i) {
            // Steering comes before the move, so the move already follows the new facing, and the
            // frame then carries it out.
            steerFull(*scene.man, scene.target->position(), 5, 1.0f / 60.0f);
            moverWalking(mover, *scene.man, 1.5f);
            scene.w.frames(1);
            // Worked out anew each frame, because the angle up to the waypoint changes as he
            // walks. For a point 20 ahead and 10 up it begins at about 27 degrees, and he may lean
            // that far.
            const glm::vec3 way = scene.target->position() - scene.man->position();
            track.record(
                *scene.man, ground, std::atan2(way.y, glm::length(glm::vec2(way.x, way.z))));
            if (i == kTurnFrames)
                track.miss = angleBetween(
                    scene.man->forward(), scene.target->position() - scene.man->position());
        }
        EXPECT_TRUE(track.finite);
        EXPECT_LT(track.worstTilt, kUpright);
        // Checked apart from the tilt: pitching leaves the right axis level, so an allowed pitch
        // cannot hide a roll.
        EXPECT_LT(track.worstRoll, 1e-3f);
        EXPECT_LT(track.worstHeight, kOnTheGround);
        EXPECT_LT(track.worstStep, kFrameTurn);
        EXPECT_LT(track.miss, 0.02f) << "he turns to the waypoint";
        EXPECT_TRUE(mover.isGrounded());
    }
}

// --- Moving ----------------------------------------------------------------------------------

TEST(CharacterSteps, SteppingMovesAlongTheOwnForwardAxis)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("walker");
    o.setPosition({1, 0, 1});
    // A quarter turn brings +Z onto +X, so 5 units a second over 0.1 s move x from 1 to 1.5.
    o.setEulerAngles({0, 90, 0});
    stepping(o, 5, 0.1f);
    expectNear(o.position(), {1.5f, 0, 1});
    // A frame of no time must leave the object where it is.
    stepping(o, 5, 0.0f);
    expectNear(o.position(), {1.5f, 0, 1});
}

TEST(CharacterSteps, MotionsMoveAtTheirShareOfTheSpeed)
{
    // None has no speed at all, while Halt has a speed of zero. Callers have to keep the two
    // apart: a halted mover can still be moved, and so still fall.
    EXPECT_FALSE(motionSpeed(Motion::None, 5).has_value());
    EXPECT_EQ(motionSpeed(Motion::Walk, 5), 5.0f);
    EXPECT_EQ(motionSpeed(Motion::Run, 5), 10.0f);
    EXPECT_EQ(motionSpeed(Motion::Halt, 5), 0.0f);
    const StateAct table[] = {{1, "idle", Motion::None}, {3, "walk", Motion::Walk}};
    EXPECT_STREQ(findAct(table, 3)->clip, "walk");
    // A code without a row gives null, so the result has to be tested before its clip is read.
    EXPECT_EQ(findAct(table, 6), nullptr);
}

// --- Routes ----------------------------------------------------------------------------------

TEST(CharacterSteps, AWaypointPastEitherEndOfItsRouteIsNone)
{
    TestWorld w;
    SceneObject& a = w.scene().createObject("a");
    SceneObject& b = w.scene().createObject("b");
    // The empty slot in the middle answers like an index outside the route, so a caller has one
    // case to handle for both.
    const std::vector<Ref<SceneObject>> route {&a, nullptr, &b};
    EXPECT_EQ(waypoint(route, 0), &a);
    EXPECT_EQ(waypoint(route, 1), nullptr);
    EXPECT_EQ(waypoint(route, 2), &b);
    EXPECT_EQ(waypoint(route, -1), nullptr);
    EXPECT_EQ(waypoint(route, 3), nullptr);
    EXPECT_EQ(waypoint({}, 0), nullptr);
}

// --- Ragdoll ---------------------------------------------------------------------------------

struct Ragdoll {
    explicit Ragdoll(TestWorld& w)
        : root(w.scene().createObject("figure"))
        , hips(w.scene().createObject("Hips", &root))
        , head(w.scene().createObject("Head", &hips))
        , stranger(w.scene().createObject("stranger"))
    {
        // The tests count on this order: the root's body is 0, the hips' 1, the head's 2, and the
        // stranger's comes last.
        for (SceneObject* o : {&root, &hips, &head, &stranger})
            bodies.push_back(&o->addBehaviour<PhysicsBody>());
        mover = &root.addBehaviour<CharacterMover>();
        clips = &root.addBehaviour<ClipPlayer>();
    }
    // The constructor builds each part under the one before it, and members are initialised in the
    // order they are declared: root has to stay ahead of hips, and hips ahead of head.
    SceneObject& root;
    SceneObject& hips;
    SceneObject& head;
    SceneObject& stranger;
    std::vector<PhysicsBody*> bodies;
    CharacterMover* mover;
    ClipPlayer* clips;
};

TEST(CharacterSteps, SetKinematicReachesEveryBodyOfTheCharacterAndNoOther)
{
    TestWorld w;
    Ragdoll r(w);
    for (bool value : {true, false}) {
        // Set to the opposite value first, so that a write to the stranger's body could not go
        // unnoticed.
        r.bodies.back()->isKinematic = !value;
        SetKinematic(r.root, value);
        // Stops one short of the end, which leaves the stranger out.
        for (size_t i = 0; i + 1 < r.bodies.size(); ++i)
            EXPECT_EQ(r.bodies[i]->isKinematic, value) << r.bodies[i]->object().name();
        EXPECT_EQ(r.bodies.back()->isKinematic, !value) << "another object's body";
    }
}

TEST(CharacterSteps, TheRagdollDeathTakesTheCapsuleOutFreesTheBodiesAndStopsTheDriver)
{
    TestWorld w;
    Ragdoll r(w);
    // Starts with the bodies held, so that their release by disableAnimator can be seen.
    SetKinematic(r.root, true);
    disableAnimator(r.root, r.clips);
    EXPECT_FALSE(r.mover->colliderEnabled());
    EXPECT_FALSE(r.clips->enabled());
    EXPECT_FALSE(r.bodies[0]->isKinematic);
    // The head is two levels down, which shows that the release goes through the whole figure.
    EXPECT_FALSE(r.bodies[2]->isKinematic);
}

// --- Bystanders ------------------------------------------------------------------------------

TEST(CharacterSteps, TheTurnSideIsDrawnAgainEveryThreeSeconds)
{
    Random random(3);
    float timer = 0;
    // Neither of the two sides, so a value left alone can be told from a drawn one.
    int direction = 7;
    redrawTurnSide(timer, direction, 2.5f, random);
    EXPECT_EQ(direction, 7);
    EXPECT_FLOAT_EQ(timer, 2.5f);
    // 2.5 and 0.5 make exactly 3, which already counts as due: a side is drawn and the timer goes
    // back to zero.
    redrawTurnSide(timer, direction, 0.5f, random);
    EXPECT_TRUE(direction == 0 || direction == 1);
    EXPECT_FLOAT_EQ(timer, 0.0f);
    std::set<int> sides;
    for (int i = 0; i < 200; ++i) {
        // A full period is passed each time, so each call draws. With 200 draws both sides have to
        // turn up.
        redrawTurnSide(timer, direction, kTurnSideTime, random);
        sides.insert(direction);
    }
    EXPECT_EQ(sides, (std::set<int> {0, 1}));
}

TEST(CharacterSteps, TurnRatesSpanTheirRangeOnEachSide)
{
    Random random(5);
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        std::set<int> rates;
        // With 180 possible rates, 5000 draws give each about 28 chances, enough for the whole
        // range to appear.
        for (int i = 0; i < 5000; ++i)
            rates.insert(drawTurnRate(direction, random));
        const int first = direction == 0 ? 90 : -90;
        const int sign = direction == 0 ? 1 : -1;
        // The first bound is included, the other not, and every rate between can come.
        EXPECT_TRUE(rates.count(first));
        EXPECT_FALSE(rates.count(270 * sign));
        // Whole degrees from 90 to 269 are 180 values; on the other side they run from -269 to
        // -90.
        EXPECT_EQ(rates.size(), 180u);
        // A set is sorted, so its first element is the lowest rate: the near bound on side 0, the
        // far one on side 1.
        EXPECT_EQ(*rates.begin(), direction == 0 ? 90 : -269);
    }
}

TEST(CharacterSteps, OnlyWhatAMoverBumpsIntoTurnsABystander)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("walker");
    const CharacterMover& mover = o.addBehaviour<CharacterMover>();
    struct Case {
        const char* name;
        glm::vec3 moveDirection, normal;
        bool bumped;
    };
    // Two things decide: how far the move points down and how far the normal points up. A move 0.3
    // down still bumps, one 0.5 down is a step off a kerb. The steep slope's normal has an upward
    // part of about 0.45 and counts as a wall, while the level ground's has 1 and does not.
    const Case cases[] = {
        {"a wall ahead", {0, 0, 1}, {0, 0, -1}, true},
        {"a wall while falling a little", {0, -0.3f, 0.95f}, {0, 0, -1}, true},
        {"stepping down a kerb", {0, -0.5f, 0.86f}, {0, 0, -1}, false},
        {"the level ground walked on", {0, -0.03f, 1}, {0, 1, 0}, false},
        {"a slope too steep to walk", {0, 0, 1}, glm::normalize(glm::vec3(0, 0.5f, -1)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Contact contact;
        contact.moveDirection = c.moveDirection;
        contact.normal = c.normal;
        EXPECT_EQ(bumpedInto(contact, &mover), c.bumped);
    }
}

TEST(CharacterSteps, OnlyAPeopleModelWithALookAndASecondChildIsDressed)
{
    const Color red {1, 0, 0, 1};
    struct Case {
        const char* name;
        const char* tag;
        std::vector<Color> looks;
        bool secondChild;
        bool dressed;
    };
    const Case cases[] = {
        {"a people model", "people", {red}, true, true},
        {"another tag", "Untagged", {red}, true, false},
        {"no look to take", "people", {}, true, false},
        {"no second child", "people", {red}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SceneObject& o = w.scene().createObject("figure");
        o.setTag(c.tag);
        w.scene().createObject("Hips", &o);
        MeshRenderer& first = w.scene().createObject("Hat", &o).addBehaviour<MeshRenderer>();
        // Moving the hat below the hips leaves the figure with one child. The meshes are still
        // there, so the missing second child is the sole reason not to dress it.
        if (!c.secondChild)
            first.object().setParent(&o.child(0));
        MeshRenderer& skin
            = w.scene().createObject("Mesh", &first.object()).addBehaviour<MeshRenderer>();
        Random random(1);
        // The list holds one look at most, so the draw cannot affect the result.
        dressAtRandom(o, c.looks, random);
        EXPECT_EQ(first.color == red, c.dressed);
        // This mesh lies below the hat and would be reached by a search that did not stop at the
        // first one.
        EXPECT_EQ(skin.color, Color::white()) << "only the first mesh is dressed";
    }
}

} // namespace
