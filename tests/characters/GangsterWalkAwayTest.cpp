#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/GangsterWalkAway.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/StateAnimator.h"
#include "engine/physics/PhysicsBody.h"

#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace {

// Hears the gangster get away.
class EscapeListener : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterWalkAwayTestListener";
    static void reflect(ClassBuilder<EscapeListener>& c)
    {
        c.op("escaped", &EscapeListener::escaped);
    }

    int escapes = 0;

    void escaped() { ++escapes; }
};

// A gangster at the origin facing +Z with the parts he relies on (a state animator, a ragdoll
// body on his hips, damage handling), the mission controller and a listener for escapes. His
// route is set by each test before the first frame.
struct WalkAway {
    WalkAway()
    {
        world.registry.add<EscapeListener>();
        Scene& scene = world.scene();
        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        // On its own object: the centre calls every behaviour of an observing object.
        listener = &scene.createObject("Listener").addBehaviour<EscapeListener>();
        world.center().AddObserver(*listener, "escaped");
        details = &scene.createObject("Details", &holder).addBehaviour<UiText>();
        controller->MissionDetailsText = details;

        SceneObject& man = scene.createObject("Informer");
        animator = &man.addBehaviour<StateAnimator>();
        animator->defaultClip = "walk";
        hips = &scene.createObject("Hips", &man).addBehaviour<PhysicsBody>();
        damage = &man.addBehaviour<DamageManager>();
        gangster = &man.addBehaviour<GangsterWalkAway>();
        gangster->speed = 2;
    }

    SceneObject& man() { return gangster->object(); }

    // Waypoints at these places on the ground, in walking order.
    void route(std::initializer_list<glm::vec3> points)
    {
        for (const glm::vec3& at : points) {
            std::string name = "P";
            name.append(std::to_string(gangster->runPositions.size()));
            SceneObject& p = world.scene().createObject(name);
            p.setPosition(at);
            gangster->runPositions.emplace_back(&p);
        }
    }
    SceneObject* point(int i) const
    {
        return gangster->runPositions.at(static_cast<size_t>(i)).get();
    }

    // Frames until `done` holds, for at most `limit` seconds of play; whether it came.
    bool runUntil(const std::function<bool()>& done, float limit = 60.0f)
    {
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            if (done())
                return true;
            world.frames(1);
        }
        return done();
    }

    void shoot() { world.center().PostNotification(nullptr, "OnBulletFire"); }

    TestWorld world;
    GameController* controller = nullptr;
    EscapeListener* listener = nullptr;
    UiText* details = nullptr;
    GangsterWalkAway* gangster = nullptr;
    StateAnimator* animator = nullptr;
    PhysicsBody* hips = nullptr;
    DamageManager* damage = nullptr;
};

// A route that turns at every point, as one along a fence to its gate does: he must reach each
// waypoint in its order, never cutting past one, and escape only at the last.
TEST(GangsterWalkAway, HeWalksHisRouteInOrderAndEscapesAtItsEnd)
{
    WalkAway s;
    s.route({{0, 0, 6}, {6, 0, 6}, {6, 0, 12}, {0, 0, 12}, {0, 0, 18}, {-6, 0, 18}});
    s.world.frames(1);
    EXPECT_TRUE(s.hips->isKinematic) << "the ragdoll follows the animation";
    EXPECT_EQ(s.animator->shownClip(), "walk");
    std::vector<int> reached;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.gangster->heading(), s.point(i));
        ASSERT_TRUE(s.runUntil([&] { return s.gangster->headingNumber() > i; }));
        const glm::vec3 at = s.man().position();
        const glm::vec3 there = s.point(i)->position();
        EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(there.x, there.z)),
            GangsterWalkAway::kArrivalRadius);
        EXPECT_EQ(s.listener->escapes, i < 5 ? 0 : 1);
    }
    EXPECT_EQ(s.gangster->heading(), s.point(5)) << "he stays on the escape point";
    EXPECT_EQ(s.gangster->state, GangsterWalkAway::STATE_WALK);
    EXPECT_EQ(s.man().position().y, 0.0f) << "he turns on the level only";
}

// A route of one point: he walks to it and escapes there, and then on every frame he is near
// it; the mission controller shows the first result only.
TEST(GangsterWalkAway, AtTheEscapePointHeEscapesOnEveryFrameAndTheMissionIsLost)
{
    WalkAway s;
    s.route({{0, 0, 4}});
    s.world.frames(1);
    EXPECT_EQ(s.listener->escapes, 0);
    ASSERT_TRUE(s.runUntil([&] { return s.listener->escapes > 0; }, 3.0f));
    EXPECT_LT(glm::distance(s.man().position(), s.point(0)->position()),
        GangsterWalkAway::kArrivalRadius);
    s.world.frames(3);
    EXPECT_EQ(s.listener->escapes, 4);
    EXPECT_EQ(s.gangster->headingNumber(), 4);
    EXPECT_EQ(s.gangster->heading(), s.point(0));
    s.world.seconds(2.5f);
    EXPECT_TRUE(s.controller->resultShown());
    EXPECT_EQ(s.details->text, "TARGET ESCAPED");
}

// A shot heard makes him run the rest of the route at twice his speed, whatever he was doing;
// a second shot tells the animator again and changes nothing else.
TEST(GangsterWalkAway, AShotMakesHimRunTheRestOfHisRoute)
{
    WalkAway s;
    s.route({{0, 0, 10}, {0, 0, 40}, {0, 0, 80}});
    s.world.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return s.gangster->headingNumber() == 1; }));
    const float walking = s.man().position().z;
    s.world.seconds(1);
    EXPECT_NEAR(s.man().position().z - walking, 2.0f, 0.05f);

    s.shoot();
    EXPECT_EQ(s.gangster->state, GangsterWalkAway::STATE_RUN);
    EXPECT_TRUE(s.animator->getBool("isRuning"));
    EXPECT_EQ(s.gangster->heading(), s.point(1)) << "on along the same route";
    const float running = s.man().position().z;
    s.world.seconds(1);
    EXPECT_NEAR(s.man().position().z - running, 4.0f, 0.05f);
    EXPECT_EQ(s.animator->shownClip(), "run");

    s.animator->setBool("isRuning", false);
    s.shoot();
    EXPECT_TRUE(s.animator->getBool("isRuning"));
    EXPECT_EQ(s.gangster->state, GangsterWalkAway::STATE_RUN);
    EXPECT_EQ(s.gangster->heading(), s.point(1));
    ASSERT_TRUE(s.runUntil([&] { return s.listener->escapes > 0; }, 20.0f))
        << "he runs to the escape point";
}

TEST(GangsterWalkAway, ChangeStateIsGuarded)
{
    struct Case {
        int state, requested, expected;
    };
    constexpr int walk = GangsterWalkAway::STATE_WALK, run = GangsterWalkAway::STATE_RUN,
                  die = GangsterWalkAway::STATE_DIE;
    const Case cases[] = {
        {walk, run, run},
        {walk, die, die},
        {run, walk, run},
        {run, die, die},
        {die, walk, die},
        {die, run, die},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " -> " << c.requested);
        WalkAway s;
        s.gangster->state = c.state;
        s.gangster->changeState(c.requested);
        EXPECT_EQ(s.gangster->state, c.expected);
        // Scene events reach it by name, with the code as text.
        s.gangster->state = c.state;
        EXPECT_TRUE(
            s.man().callOn("GangsterWalkAway", "changeState", {std::to_string(c.requested)}));
        EXPECT_EQ(s.gangster->state, c.expected);
    }
}

// Made dead by a scene event he stops where he is, without the ragdoll: only a death falls.
TEST(GangsterWalkAway, DeadByChangeStateHeStopsWithoutFalling)
{
    WalkAway s;
    s.route({{0, 0, 30}});
    s.world.frames(10);
    s.shoot();
    s.gangster->changeState(GangsterWalkAway::STATE_DIE);
    const glm::vec3 where = s.man().position();
    s.world.seconds(1);
    EXPECT_EQ(s.man().position(), where);
    EXPECT_TRUE(s.hips->isKinematic);
    EXPECT_TRUE(s.animator->enabled());
}

TEST(GangsterWalkAway, KilledByTheDamageHandlingHeFallsAsARagdollAndCounts)
{
    WalkAway s;
    s.route({{0, 0, 30}});
    s.world.frames(10);
    s.damage->ApplyDamage(1000, {0, 0, 1}, 100, 0);
    EXPECT_EQ(s.gangster->state, GangsterWalkAway::STATE_DIE);
    EXPECT_FALSE(s.hips->isKinematic);
    EXPECT_FALSE(s.animator->enabled());
    EXPECT_EQ(s.controller->criminalsKilled, 1);
}

// A dead man is still and deaf, and one killed on the escape point does not get away.
TEST(GangsterWalkAway, ADeadGangsterNeitherMovesNorRunsNorEscapes)
{
    WalkAway s;
    s.route({{0, 0, 0.5f}});
    s.gangster->OnDie();
    const glm::vec3 where = s.man().position();
    const glm::quat facing = s.man().rotation();
    s.shoot();
    s.gangster->changeState(GangsterWalkAway::STATE_WALK);
    s.world.seconds(1);
    EXPECT_EQ(s.gangster->state, GangsterWalkAway::STATE_DIE);
    EXPECT_FALSE(s.animator->getBool("isRuning"));
    EXPECT_EQ(s.man().position(), where);
    EXPECT_EQ(s.man().rotation(), facing);
    EXPECT_EQ(s.listener->escapes, 0);
}

TEST(GangsterWalkAway, WhilePausedHeNeitherMovesNorTurns)
{
    WalkAway s;
    s.route({{5, 0, 5}});
    s.world.frames(1);
    s.world.engine->time().setTimeScale(0.0f);
    const glm::vec3 where = s.man().position();
    const glm::vec3 facing = s.man().forward();
    s.world.seconds(2);
    EXPECT_EQ(s.man().position(), where);
    EXPECT_NEAR(glm::dot(s.man().forward(), facing), 1.0f, 1e-5f);
}

TEST(GangsterWalkAway, ASceneFileSetsHimUpAndRefusesARouteHeCannotWalk)
{
    const std::string before = R"({"name": "Fence", "objects": [
      {"name": "Route", "children": [{"name": "A", "position": [0, 0, 5]}, {"name": "B", "position": [0, 0, 10]}]},
      {"name": "Informer", "components": [{"type": "StateAnimator", "defaultClip": "walk"},
        {"type": "DamageManager"}, {"type": "GangsterWalkAway", "speed": 3)";
    const std::string after = "}]}]}";
    {
        TestWorld w;
        w.loadText(before + R"(, "runPositions": ["/Route/A", "/Route/B"])" + after);
        w.frames(1);
        SceneObject* man = w.scene().findPath("/Informer");
        ASSERT_TRUE(man);
        const GangsterWalkAway* gangster = man->getBehaviour<GangsterWalkAway>();
        ASSERT_TRUE(gangster);
        EXPECT_EQ(gangster->heading(), w.scene().findPath("/Route/A"));
        EXPECT_FLOAT_EQ(man->position().z, 3.0f / 60.0f);
    }
    struct Case {
        const char* what;
        const char* route;
        const char* message;
    };
    const Case cases[] = {
        {"no route", "", "/Informer [GangsterWalkAway]: runPositions: must have at least 1 entry"},
        {"an empty route", R"(, "runPositions": [])",
            "/Informer [GangsterWalkAway]: runPositions: must have at least 1 entry"},
        {"a waypoint left unset", R"(, "runPositions": ["/Route/A", null])",
            "/Informer [GangsterWalkAway]: runPositions: entry 1 names no waypoint"},
    };
    for (const Case& c : cases) {
        TestWorld w;
        const std::string error = w.refusal(before + c.route + after);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
