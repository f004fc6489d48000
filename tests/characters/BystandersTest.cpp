/*
 * Drives three bystander classes through shared tests, because their fields and events have the
 * same names although their clips, movement and deaths differ. A Street builds the ground, the
 * controller and its label; its bystander() adds the parts and the class by name and writes the
 * state directly. The tests then play frames, shoot, or call methods by name, and read back the
 * state, the clip, the hips body and the pose. A bystander hears a shot only after it has started,
 * so a test that expects a reaction plays a frame first.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/ManDScript.h"
#include "characters/PeopleScript.h"
#include "characters/Woman.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Contact.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <optional>
#include <string>

namespace {

// The turn limits are worked out for this frame length: 90 degrees a second make 1.5 degrees in
// it, 270 make 4.5.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSpeed = 3;

// The three classes share their fields' names: the tests read them through the class's fields.
int& field(Behaviour& b, const char* name)
{
    // The cast is not checked: the name must be a field of the class and its type must be int.
    // That is why the float timer and the list of looks are read with casts of their own.
    return *static_cast<int*>(b.behaviourClass().field(name)->address(b));
}

float horizontalDistance(const glm::vec3& a, const glm::vec3& b)
{
    // Leaves the height out, so that falling onto the ground does not count as distance walked.
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

// Degrees turned from facing +Z; positive to the right.
float yaw(const SceneObject& o)
{
    return glm::degrees(std::atan2(o.forward().x, o.forward().z));
}

// Open ground with bystanders on it, the mission controller and its result label.
struct Street {
    Street()
    {
        Scene& scene = world.scene();
        SceneObject& ground = scene.createObject("Ground");
        ground.setLocalScale({400, 1, 400});
        ground.addBehaviour<MeshRenderer>().mesh = "plane";
        ground.addBehaviour<MeshCollider>();

        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        details = &scene.createObject("Details").addBehaviour<UiText>();
        controller->MissionDetailsText = details;
    }

    // A bystander of class `className` with the scene parts it relies on: a mover, a clip
    // player, a ragdoll body on its hips and the damage handling.
    Behaviour& bystander(const char* className, int state, const glm::vec3& at = {0, 0.01f, 0})
    {
        SceneObject& o
            = world.scene().createObject(std::string(className) + std::to_string(++made));
        o.setPosition(at);
        o.addBehaviour<CharacterMover>();
        o.addBehaviour<ClipPlayer>();
        // The hips have to be the first child: hips() reads child 0, and the dressing test relies
        // on the next child it adds being the second.
        world.scene().createObject("Hips", &o).addBehaviour<PhysicsBody>();
        o.addBehaviour<DamageManager>();
        // Added by name through the registry, so one test body can run all three classes through
        // the common base.
        Behaviour& b = o.addBehaviour(*world.registry.find(className));
        // Written straight into the field, not through changeState, so a test can begin in the
        // dead code or in one the class does not know.
        field(b, "state") = state;
        field(b, "speed") = kSpeed;
        return b;
    }

    // A shot goes out as a notification, so it reaches whoever is listening at that moment; a
    // bystander that has not started yet misses it.
    void shoot() { world.center().PostNotification(nullptr, "OnBulletFire"); }

    TestWorld world;
    GameController* controller = nullptr;
    UiText* details = nullptr;
    int made = 0;
};

ClipPlayer& clips(Behaviour& b)
{
    // The player must be there, as it is on whatever bystander() made; the pointer is not tested.
    return *b.object().getBehaviour<ClipPlayer>();
}
PhysicsBody& hips(Behaviour& b)
{
    return *b.object().child(0).getBehaviour<PhysicsBody>();
}

// Horizontal units per second over one second of play.
float groundSpeed(Street& s, Behaviour& b)
{
    // Copied before the second is played. The distance is the straight line between start and end,
    // so a bystander that turned on the way would measure too slow. Calling this moves the whole
    // world on by a second.
    const glm::vec3 from = b.object().position();
    s.world.seconds(1);
    return horizontalDistance(from, b.object().position());
}

// The same states under each class's own constants, so that a loop can name a state without
// knowing the class.
struct ClassCodes {
    const char* className;
    int idle, talk, walk, run, panic, dead;
};

const ClassCodes kClasses[] = {
    {"PeopleScript", PeopleScript::STATE_IDLE, PeopleScript::STATE_TALK, PeopleScript::STATE_WALK,
        PeopleScript::STATE_RUN, PeopleScript::STATE_RUNPANIK, PeopleScript::STATE_DIE},
    {"ManDScript", ManDScript::STATE_IDLE, ManDScript::STATE_TALK, ManDScript::STATE_WALK,
        ManDScript::STATE_RUN, ManDScript::STATE_RUNPANIK, ManDScript::STATE_DIE},
    {"Woman", Woman::STATE_IDLE, Woman::STATE_TALK, Woman::STATE_WALK, Woman::STATE_RUN,
        Woman::STATE_RUNPANIK, Woman::STATE_DIE},
};

// Checks the clip and the speed together, because they do not follow from each other: the Woman
// plays "walk" in her walk state and yet stays where she is. With a speed of 3, a factor of 1
// expects 3 units in the second and a factor of 2 expects 6, each within 0.15.
TEST(Bystanders, EachStatePlaysItsClipAndMovesAtItsShareOfTheSpeed)
{
    struct Case {
        const char* className;
        int state;
        // Empty: no clip is asked for.
        std::string clip;
        // Times the speed; none: no movement at all, not even falling.
        std::optional<float> speedFactor;
    };
    const Case cases[] = {
        {"PeopleScript", PeopleScript::STATE_IDLE, "idle1", std::nullopt},
        {"PeopleScript", PeopleScript::STATE_TALK, "Idle_speak", std::nullopt},
        {"PeopleScript", PeopleScript::STATE_WALK, "walk", 1.0f},
        {"PeopleScript", PeopleScript::STATE_RUN, "run", 2.0f},
        {"PeopleScript", PeopleScript::STATE_RUNPANIK, "run_panik", 2.0f},
        {"PeopleScript", PeopleScript::STATE_Screem, "no", 0.0f},
        {"PeopleScript", PeopleScript::STATE_DIE, "", std::nullopt},
        {"PeopleScript", 9, "", std::nullopt},
        {"ManDScript", ManDScript::STATE_IDLE, "idle", std::nullopt},
        {"ManDScript", ManDScript::STATE_TALK, "Idle_speak", std::nullopt},
        {"ManDScript", ManDScript::STATE_WALK, "walk", 1.0f},
        {"ManDScript", ManDScript::STATE_RUN, "run", 2.0f},
        {"ManDScript", ManDScript::STATE_RUNPANIK, "walk", 2.0f},
        {"ManDScript", 7, "", std::nullopt},
        {"Woman", Woman::STATE_IDLE, "idle", std::nullopt},
        {"Woman", Woman::STATE_TALK, "", std::nullopt},
        {"Woman", Woman::STATE_WALK, "walk", std::nullopt},
        {"Woman", Woman::STATE_RUN, "run", 2.0f},
        {"Woman", Woman::STATE_RUNPANIK, "walk", 2.0f},
        {"Woman", Woman::STATE_DIE, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.className << " in state " << c.state);
        Street s;
        // Held above the ground: whatever walks with its mover falls onto it.
        Behaviour& b = s.bystander(c.className, c.state, {0, 0.5f, 0});
        s.world.frames(1);
        // Read after the starting frame. The drop of half a unit leaves a moving bystander room to
        // fall during the measured second.
        const float height = b.object().position().y;
        const float speed = groundSpeed(s, b);
        EXPECT_EQ(clips(b).currentClip(), c.clip);
        // A factor of 0 is not the same as none. With 0 the mover still runs, so the bystander
        // falls without going forward; with none even the height must stay.
        if (c.speedFactor) {
            EXPECT_NEAR(speed, *c.speedFactor * kSpeed, 0.05f * kSpeed);
            EXPECT_LT(b.object().position().y, height);
        } else {
            // Compared exactly, since a state without movement must leave the position untouched,
            // not merely close.
            EXPECT_EQ(speed, 0.0f);
            EXPECT_EQ(b.object().position().y, height);
        }
    }
}

TEST(Bystanders, AShotSendsEveryLivingBystanderRunningInPanicAtTwiceItsSpeed)
{
    for (const ClassCodes& c : kClasses) {
        for (int start : {c.idle, c.talk, c.walk, c.run}) {
            SCOPED_TRACE(::testing::Message() << c.className << " in state " << start);
            Street s;
            Behaviour& b = s.bystander(c.className, start);
            // Lets the bystander start, without which it would not hear the shot.
            s.world.frames(1);
            s.shoot();
            // Read with no frame in between: the notification itself changes the state.
            EXPECT_EQ(field(b, "state"), c.panic);
            EXPECT_NEAR(groundSpeed(s, b), 2.0f * kSpeed, 0.05f * kSpeed);
            // A second has been played by groundSpeed since the shot, so this is a second look at
            // the state after time has passed.
            EXPECT_EQ(field(b, "state"), c.panic) << "no timer ends the panic";
        }
    }
}

TEST(Bystanders, ChangeStateTakesAnyCodeButLeavesTheDeadDead)
{
    for (const ClassCodes& c : kClasses) {
        SCOPED_TRACE(c.className);
        Street s;
        Behaviour& b = s.bystander(c.className, c.idle);
        // The list ends with idle on purpose: the check after the loop expects idle to survive the
        // text "walk".
        for (int code : {c.walk, c.talk, c.run, c.idle}) {
            EXPECT_TRUE(b.object().callOn(c.className, "changeState", {std::to_string(code)}));
            EXPECT_EQ(field(b, "state"), code);
        }
        b.object().callOn(c.className, "changeState", {"walk"});
        EXPECT_EQ(field(b, "state"), c.idle) << "a code that is not a number is no request";
        // Death may be asked for like any other code; what is refused is the way back out of it.
        b.object().callOn(c.className, "changeState", {std::to_string(c.dead)});
        b.object().callOn(c.className, "changeState", {std::to_string(c.walk)});
        EXPECT_EQ(field(b, "state"), c.dead);
    }
}

TEST(Bystanders, ADeadBystanderIgnoresShotsStateChangesAndItsDueCallsAndLiesStill)
{
    for (const ClassCodes& c : kClasses) {
        SCOPED_TRACE(c.className);
        Street s;
        Behaviour& b = s.bystander(c.className, c.walk);
        s.world.frames(10);
        // Asked for while he is alive and due half a second after his death. An empty queue at the
        // end tells a call that came and was ignored from one that is still waiting.
        b.delayedCall("OnBulletFire", 0.5f);
        ASSERT_TRUE(b.object().callOn(c.className, "OnDie"));
        // Taken before the shot, so that a panic run or a leftover walking step would show as a
        // changed position.
        const glm::vec3 where = b.object().position();
        s.shoot();
        b.object().callOn(c.className, "changeState", {std::to_string(c.run)});
        s.world.seconds(1);
        EXPECT_EQ(field(b, "state"), c.dead);
        EXPECT_EQ(b.object().position(), where);
        EXPECT_EQ(s.world.scene().pendingDelayedCalls(), 0u) << "the call came due and did nothing";
    }
}

TEST(Bystanders, TheMenDieWithTheirDeathClipAndTheWomanAsARagdoll)
{
    for (const ClassCodes& c : kClasses) {
        SCOPED_TRACE(c.className);
        Street s;
        Behaviour& b = s.bystander(c.className, c.idle);
        // The hips are looked at after the first frame, when the class has started.
        s.world.frames(1);
        const bool ragdoll = std::string(c.className) == "Woman";
        EXPECT_EQ(hips(b).isKinematic, ragdoll) << "only her bodies follow the animation";
        b.object().callOn(c.className, "OnDie");
        // The ragdoll needs the clip player off, so that it does not go on posing the bones the
        // bodies now move. The men need it on, to play their death clip.
        EXPECT_EQ(clips(b).enabled(), !ragdoll);
        // For the men this is no change, as their hips were not kinematic before; for the woman it
        // is the release of her bodies.
        EXPECT_EQ(hips(b).isKinematic, false);
        if (!ragdoll) {
            EXPECT_EQ(clips(b).currentClip(), "death backward");
        }
    }
}

TEST(Bystanders, KillingABystanderFailsTheMissionUnlessTheDamageHandlingCountsIt)
{
    struct Case {
        const char* className;
        const char* details;
        int counted;
        bool deathHandlerRan;
    };
    const Case cases[] = {
        {"PeopleScript", "You Killed Inocent", 0, true},
        {"Woman", "You Killed Inocent", 0, true},
        // It has no rule of its own: counted like any other kill, and its OnDie is not called.
        {"ManDScript", "TARGET ELIMINATED", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        Street s;
        // With one kill wanted, the counted kill of a ManDScript completes the mission, while the
        // other two fail it. Both ways lead to a result, so the text has to tell them apart.
        s.controller->criminalsToKill = 1;
        Behaviour& b = s.bystander(c.className, 1);
        s.world.frames(1);
        // Far more damage than one hit needs, so the bystander dies at once through the damage
        // handling and not through a direct call of OnDie.
        b.object().getBehaviour<DamageManager>()->ApplyDamage(1000, {0, 0, 1}, 80, 0);
        // State 6 is the trace that OnDie leaves. A ManDScript killed this way has to keep another
        // state.
        EXPECT_EQ(field(b, "state") == 6, c.deathHandlerRan);
        EXPECT_EQ(s.controller->criminalsKilled, c.counted);
        // The kill count is checked right away, but the result and its text are read after this
        // wait.
        s.world.seconds(2.5f);
        EXPECT_TRUE(s.controller->resultShown());
        EXPECT_EQ(s.details->text, c.details);
    }
}

TEST(Bystanders, TheyTurnAwayFromWhatTheirMoverBumpsIntoAlwaysToTheDrawnSide)
{
    struct Case {
        const char* name;
        int direction;
        glm::vec3 moveDirection, normal;
        // +1 to the right, -1 to the left, 0 not at all.
        int turn;
    };
    // The last two rows must not turn anyone. The kerb has the normal of a wall, but the move
    // points well downward; the ground has a normal that points straight up.
    const Case cases[] = {
        {"side 0 turns right", 0, {0, 0, 1}, {0, 0, -1}, +1},
        {"side 1 turns left", 1, {0, 0, 1}, {0, 0, -1}, -1},
        {"stepping down a kerb", 0, {0, -0.6f, 0.8f}, {0, 0, -1}, 0},
        {"the ground walked on", 1, {0, -0.03f, 1}, {0, 1, 0}, 0},
    };
    for (const ClassCodes& k : kClasses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << k.className << ": " << c.name);
            Street s;
            Behaviour& b = s.bystander(k.className, k.idle);
            s.world.frames(1);
            // Set after the frame and used before the next one, so no new draw of the side can
            // come in between.
            field(b, "direction") = c.direction;
            Contact contact;
            contact.other = &s.world.scene().rootObject(0);
            contact.moveDirection = c.moveDirection;
            contact.normal = c.normal;
            // Delivered by hand to an idle bystander, so the turn measured below comes from this
            // one contact and not from walking.
            Collider::sendContact(b.object(), contact);
            const float turned = yaw(b.object());
            if (c.turn == 0) {
                EXPECT_EQ(turned, 0.0f);
                continue;
            }
            // Multiplying by the expected sign folds left turns onto right ones, so one pair of
            // limits serves both sides. Rates from 90 up to but not including 270 degrees a second
            // give 1.5 to just under 4.5 degrees a frame; the small allowance covers rounding in
            // yaw().
            EXPECT_GE(turned * c.turn, 90.0f * kFrame - 1e-3f);
            EXPECT_LT(turned * c.turn, 270.0f * kFrame);
        }
    }
}

TEST(Bystanders, AWalkerGoesStraightOnOpenGroundAndTurnsAwayFromAWall)
{
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "a wall ahead" : "open ground");
        Street s;
        if (wall) {
            SceneObject& w = s.world.scene().createObject("Wall");
            // The box is 1 deep, so its near face is at z = 3.5. At 3 units a second the walker is
            // there in little more than a second, which leaves nearly three for turning away.
            w.setPosition({0, 1.5f, 4});
            w.addBehaviour<BoxCollider>().size = {40, 3, 1};
        }
        Behaviour& b = s.bystander("PeopleScript", PeopleScript::STATE_WALK);
        s.world.seconds(4);
        if (wall) {
            EXPECT_LT(b.object().position().z, 3.5f) << "never through the wall";
            // The side is drawn at random, so only the size of the turn is checked.
            EXPECT_GT(std::abs(yaw(b.object())), 45.0f);
        } else {
            EXPECT_EQ(yaw(b.object()), 0.0f);
            // Four seconds at 3 units a second make 12 units.
            EXPECT_NEAR(b.object().position().z, 4.0f * kSpeed, 0.05f * kSpeed);
        }
    }
}

TEST(Bystanders, WhilePausedNoBystanderMovesTurnsOrCountsTime)
{
    for (const ClassCodes& c : kClasses) {
        SCOPED_TRACE(c.className);
        Street s;
        // Panic is a moving state in all three classes, so anything that ignored the pause would
        // show in the position.
        Behaviour& b = s.bystander(c.className, c.panic);
        s.world.frames(5);
        // Stopped after a few frames of play, so that the bystander has started and the pause
        // comes in the middle of a run.
        s.world.engine->time().setTimeScale(0.0f);
        const glm::vec3 where = b.object().position();
        const float yawBefore = yaw(b.object());
        const float timer = *static_cast<float*>(b.behaviourClass().field("timer")->address(b));
        s.world.seconds(4);
        // The same wall contact that turns a bystander in the test above. With no time passing it
        // must turn nobody.
        Contact bump;
        bump.moveDirection = {0, 0, 1};
        bump.normal = {0, 0, -1};
        Collider::sendContact(b.object(), bump);
        EXPECT_EQ(b.object().position(), where);
        EXPECT_EQ(yaw(b.object()), yawBefore);
        EXPECT_EQ(*static_cast<float*>(b.behaviourClass().field("timer")->address(b)), timer);
    }
}

TEST(Bystanders, OnlyTheMenTaggedPeopleAreDressedFromTheirList)
{
    const Color red {1, 0, 0, 1};
    struct Case {
        const char* className;
        const char* tag;
        bool dressed;
    };
    // The last row shows that the tag and the list are not enough: the Woman has both and is still
    // not dressed.
    const Case cases[] = {
        {"PeopleScript", "people", true},
        {"ManDScript", "people", true},
        {"PeopleScript", "Untagged", false},
        {"Woman", "people", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.className << " tagged " << c.tag);
        Street s;
        Behaviour& b = s.bystander(c.className, 1);
        b.object().setTag(c.tag);
        // Made after the hips, which puts it second among the children. The assertion below guards
        // that, because the child's place decides whether it is dressed.
        MeshRenderer& skin
            = s.world.scene().createObject("Body", &b.object()).addBehaviour<MeshRenderer>();
        ASSERT_EQ(&b.object().child(1), &skin.object());
        // Filled before the first frame, because the dressing happens when the class starts. With
        // one entry the random draw has one possible result.
        static_cast<std::vector<Color>*>(b.behaviourClass().field("matArray")->address(b))
            ->push_back(red);
        s.world.frames(1);
        EXPECT_EQ(skin.color == red, c.dressed);
    }
}

TEST(Bystanders, ASceneFileDressesAPeopleModelOnItsSecondChild)
{
    TestWorld w;
    // The order of the children matters: Hips comes first so that Coat is the second child. The
    // list holds a single colour, which makes the result certain although the look is drawn.
    w.loadText(R"({"name": "Street", "objects": [
      {"name": "Man", "tag": "people",
       "children": [{"name": "Hips"}, {"name": "Coat", "components": [{"type": "MeshRenderer", "mesh": "box"}]}],
       "components": [{"type": "CharacterMover"}, {"type": "ClipPlayer"},
        {"type": "PeopleScript", "matArray": ["#ff0000"]}]}]})");
    w.frames(1);
    SceneObject* coat = w.scene().findPath("/Man/Coat");
    ASSERT_TRUE(coat);
    ASSERT_EQ(&coat->parent()->child(1), coat);
    EXPECT_EQ(coat->getBehaviour<MeshRenderer>()->color, (Color {1, 0, 0, 1}));
}

TEST(Bystanders, OneMadeDuringPlayHearsShotsOnlyOnceItHasStarted)
{
    Street s;
    // The world is already running when the bystander is made, so its start is still to come when
    // the first shot is fired.
    s.world.frames(1);
    Behaviour& b = s.bystander("PeopleScript", PeopleScript::STATE_IDLE);
    s.shoot();
    EXPECT_EQ(field(b, "state"), PeopleScript::STATE_IDLE);
    // One frame is enough for it to start and listen.
    s.world.frames(1);
    s.shoot();
    EXPECT_EQ(field(b, "state"), PeopleScript::STATE_RUNPANIK);
}

} // namespace
