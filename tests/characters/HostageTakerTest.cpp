/*
 * Tests the pair of a GangsterScript and the Hostage he holds, from the shot he hears to his
 * flight or her release. Tests other than the last build a Hold, whose constructor wires both
 * characters into a TestWorld and runs one frame; the test then posts "OnBulletFire", applies
 * damage or calls a script directly, advances the clock and compares states, animator flags and
 * positions. Notifications pass through the world's centre to a Recorder, so a test can check what
 * was posted, in which order, and what was not. The last test loads scenes from JSON text and
 * looks for the message that refuses a faulty one.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/GangsterScript.h"
#include "characters/Hostage.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/StateAnimator.h"

#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace {

// Writes down every notification of the pair's, in the order they are posted.
class Recorder : public Behaviour {
public:
    static constexpr const char* kClassName = "HostageTakerTestRecorder";
    static void reflect(ClassBuilder<Recorder>& c)
    {
        c.op("HostageDie", &Recorder::hostageDie)
            .op("OnGameOver", &Recorder::gameOver)
            .op("OnRelease", &Recorder::release)
            .op("runGangster", &Recorder::runGangster)
            .op("CivilianKilled", &Recorder::civilianKilled);
    }
    // The names Hold subscribes to. Each has an op of the same name in reflect, and the two lists
    // must be kept in step for a notification to reach heard.
    static constexpr const char* kNotifications[]
        = {"HostageDie", "OnGameOver", "OnRelease", "runGangster", "CivilianKilled"};

    // Names in order of arrival with repeats kept, so a test can count them or demand that none
    // came.
    std::vector<std::string> heard;

private:
    void hostageDie() { heard.emplace_back("HostageDie"); }
    void gameOver() { heard.emplace_back("OnGameOver"); }
    void release() { heard.emplace_back("OnRelease"); }
    void runGangster() { heard.emplace_back("runGangster"); }
    void civilianKilled() { heard.emplace_back("CivilianKilled"); }
};

using Heard = std::vector<std::string>;

// The taker at the origin facing +Z with his gun's muzzle at his hand, the woman he holds half
// a metre in front of him facing +Z too, both with their animators and hit points, the
// mission controller, a flash template and a recorder of their notifications.
struct Hold {
    // Sets up the controller and the recorder first, then the pair, each with animator and hit
    // points added ahead of the script that relies on them. The frame at the end runs before a
    // test touches either of them.
    Hold()
    {
        world.registry.add<Recorder>();
        Scene& scene = world.scene();
        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        controller->MissionDetailsText
            = &scene.createObject("Details", &holder).addBehaviour<UiText>();
        recorder = &scene.createObject("Recorder").addBehaviour<Recorder>();
        for (const char* name : Recorder::kNotifications)
            world.center().AddObserver(*recorder, name);
        // The template hangs under the template holder, not under the muzzle, so the muzzle has no
        // child until a shot copies the flash there.
        flash = &scene.createObject("Flash", &scene.templateHolder());

        SceneObject& man = scene.createObject("Gangster");
        gangsterAnimator = &man.addBehaviour<StateAnimator>();
        gangsterDamage = &man.addBehaviour<DamageManager>();
        muzzle = &scene.createObject("Muzzle", &man);
        // Local to the man, so the muzzle goes round with him when he turns about.
        muzzle->setLocalPosition({0.3f, 1.5f, 0.4f});
        gangster = &man.addBehaviour<GangsterScript>();
        gangster->MuzzleFX = flash;
        gangster->MuzzlePoint = muzzle;

        SceneObject& woman = scene.createObject("Woman");
        woman.setPosition({0, 0, 0.5f});
        hostageAnimator = &woman.addBehaviour<StateAnimator>();
        hostageDamage = &woman.addBehaviour<DamageManager>();
        hostage = &woman.addBehaviour<Hostage>();
        world.frames(1);
    }

    SceneObject& man() { return gangster->object(); }
    SceneObject& woman() { return hostage->object(); }
    // Posts only the news of a shot. No bullet flies, so whatever harm follows comes from the
    // scripts' own reactions.
    void shoot() { world.center().PostNotification(nullptr, "OnBulletFire"); }
    const Heard& heard() const { return recorder->heard; }

    TestWorld world;
    GameController* controller = nullptr;
    Recorder* recorder = nullptr;
    SceneObject* flash = nullptr;
    SceneObject* muzzle = nullptr;
    GangsterScript* gangster = nullptr;
    StateAnimator* gangsterAnimator = nullptr;
    DamageManager* gangsterDamage = nullptr;
    Hostage* hostage = nullptr;
    StateAnimator* hostageAnimator = nullptr;
    DamageManager* hostageDamage = nullptr;
};

// Damage that kills either of the two in one blow.
constexpr int kLethal = 1000;

// A missed shot: half a second later he fires, she dies at once and the mission is lost; a
// tenth of a second after her death he turns about and runs on for good.
TEST(HostageTaker, HalfASecondAfterAShotHeKillsHerThenTurnsAndRuns)
{
    Hold s;
    s.shoot();
    // Stops short of the 0.5 s delay. The next 0.1 s takes the clock to 0.55 s, past his shot but
    // before the 0.6 s at which he turns.
    s.world.seconds(0.45f);
    EXPECT_TRUE(s.heard().empty()) << "he waits out his reaction time";
    EXPECT_EQ(s.muzzle->childCount(), 0u);
    s.world.seconds(0.1f);
    EXPECT_EQ(s.heard(), (Heard {"HostageDie", "OnGameOver"}));
    EXPECT_EQ(s.hostage->state, Hostage::STATE_DIE);
    EXPECT_TRUE(s.hostageAnimator->getBool("die"));
    ASSERT_EQ(s.muzzle->childCount(), 1u) << "the flash is copied onto his muzzle";
    EXPECT_LT(glm::distance(s.muzzle->child(0).position(), s.muzzle->position()), 1e-4f);
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_IDLE) << "he holds on till she has fallen";

    // At 0.65 s the 0.1 s that follows her death is over too.
    s.world.seconds(0.1f);
    EXPECT_EQ(s.heard(), (Heard {"HostageDie", "OnGameOver", "runGangster"}));
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_RUN);
    EXPECT_TRUE(s.gangsterAnimator->getBool("run"));
    // He began facing +Z, so half a turn leaves him facing -Z. The check on his up axis rules out
    // a turn that tips him over instead.
    EXPECT_NEAR(glm::dot(s.man().forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(s.man().up(), glm::vec3(0, 1, 0)), 1.0f, 1e-5f) << "about his up axis";

    const glm::vec3 from = s.man().position();
    s.world.seconds(2.0f);
    // Two seconds at 4 m/s carry him 8 m along -Z; the tolerance leaves room for a frame's step
    // more or less.
    EXPECT_NEAR(glm::distance(s.man().position(), from + glm::vec3(0, 0, -8)), 0.0f, 0.1f);
    // The clock reaches 3.65 s, while a flash made at about 0.5 s is due to go at about 3.5 s.
    s.world.seconds(1.0f);
    EXPECT_EQ(s.muzzle->childCount(), 0u) << "the flash is gone 3 s after it was made";
    EXPECT_EQ(s.woman().position(), glm::vec3(0, 0, 0.5f)) << "she lies where she fell";
}

// The flash is looks only: without its template or its muzzle he still shoots her.
TEST(HostageTaker, WithoutTheFlashHeStillKillsHerAndTheMissionIsLost)
{
    struct Case {
        const char* what;
        bool withFlash;
        bool withMuzzle;
    };
    const Case cases[] = {
        {"no flash template", false, true},
        {"no muzzle", true, false},
        {"neither", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Hold for each case, because a dead hostage and the names already recorded would
        // spoil the next one.
        Hold s;
        if (!c.withFlash)
            s.gangster->MuzzleFX = nullptr;
        // Only his reference is cleared. The muzzle object stays in the scene, so its children can
        // still be counted below.
        if (!c.withMuzzle)
            s.gangster->MuzzlePoint = nullptr;
        s.shoot();
        // Covers the 0.5 s before his shot and the 0.1 s before he runs.
        s.world.seconds(0.7f);
        EXPECT_EQ(s.heard(), (Heard {"HostageDie", "OnGameOver", "runGangster"}));
        EXPECT_EQ(s.hostage->state, Hostage::STATE_DIE);
        EXPECT_EQ(s.muzzle->childCount(), 0u);
        s.world.seconds(2.0f);
        EXPECT_TRUE(s.controller->resultShown());
        // With a start position of 0, rfind can match only at index 0, so this asks whether the
        // text begins with these words.
        EXPECT_EQ(s.controller->MissionDetailsText->text.rfind("TARGET LOST", 0), 0u)
            << s.controller->MissionDetailsText->text;
    }
}

// Every shot heard while he holds her schedules a shot of his; one that comes due after he has
// started running does nothing.
TEST(HostageTaker, EachShotHeardWhileHoldingSchedulesOneThatFiresOnlyIfHeStillHolds)
{
    struct Case {
        const char* what;
        float gap;
        int fired;
    };
    // He starts running about 0.6 s after the first shot heard. With a gap of 0.05 s his shots
    // fall due at 0.5 and 0.55 s, both before that; with 0.2 s the second is due at 0.7 s, when he
    // no longer holds her.
    const Case cases[] = {
        {"both due before she has fallen", 0.05f, 2},
        {"the second due after he ran", 0.2f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold s;
        s.shoot();
        s.world.seconds(c.gap);
        s.shoot();
        s.world.seconds(1.0f);
        // OnGameOver is posted for each shot he fires, so counting it counts his shots.
        int fired = 0;
        for (const std::string& n : s.heard())
            fired += n == "OnGameOver" ? 1 : 0;
        EXPECT_EQ(fired, c.fired);
    }
}

// Killed before his reaction time is up he does not fire, and she walks away straight ahead.
TEST(HostageTaker, KilledInTheHalfSecondHeDoesNotFireAndSheIsReleased)
{
    Hold s;
    s.shoot();
    s.world.seconds(0.25f);
    s.gangsterDamage->ApplyDamage(kLethal, {0, 0, 1}, 300, 1);
    // No frame runs between the blow and these checks: his death, the kill count and her release
    // all happen inside ApplyDamage.
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_DIE);
    EXPECT_TRUE(s.gangsterAnimator->getBool("die"));
    EXPECT_EQ(s.controller->criminalsKilled, 1);
    EXPECT_EQ(s.heard(), (Heard {"OnRelease"}));
    EXPECT_EQ(s.hostage->state, Hostage::STATE_RUN);
    EXPECT_TRUE(s.hostageAnimator->getBool("released"));

    // The reply to the first shot would be due 0.25 s from here and the reply to this one 0.5 s
    // from here, so the second that follows covers both.
    s.shoot();
    s.world.seconds(1.0f);
    EXPECT_EQ(s.heard(), (Heard {"OnRelease"}))
        << "dead, he fires neither the old shot nor a new one";
    EXPECT_EQ(s.muzzle->childCount(), 0u);
    // She covers 4 m in the second since her release, from z = 0.5 to 4.5.
    EXPECT_NEAR(glm::distance(s.woman().position(), glm::vec3(0, 0, 4.5f)), 0.0f, 0.1f);
}

// Shot by the player she counts as a civilian; he runs, and a second report of her death
// turns him about again.
TEST(HostageTaker, HerDeathByABulletSendsHimRunningAndEachReportTurnsHimAbout)
{
    Hold s;
    s.hostageDamage->ApplyDamage(kLethal, {0, 0, 1}, 300, 0);
    // The list is compared whole, so it also shows that a death by the player's bullet posts
    // neither HostageDie nor OnGameOver.
    EXPECT_EQ(s.heard(), (Heard {"CivilianKilled"}));
    EXPECT_EQ(s.hostage->state, Hostage::STATE_DIE);
    EXPECT_EQ(s.controller->criminalsKilled, 0);
    // Just past the 0.1 s he waits after her death before he turns and runs.
    s.world.seconds(0.15f);
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_RUN);
    EXPECT_NEAR(glm::dot(s.man().forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-5f);

    // Called on a hostage who is already dead: it repeats the report without new damage.
    s.hostage->HostageDie();
    s.world.seconds(0.15f);
    EXPECT_NEAR(glm::dot(s.man().forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-5f);
    EXPECT_EQ(s.hostage->state, Hostage::STATE_DIE);
    // The taker's death releases a living hostage, as the test before this one shows, so here it
    // must leave her state alone.
    s.gangsterDamage->ApplyDamage(kLethal, {0, 0, 1}, 300, 0);
    EXPECT_EQ(s.hostage->state, Hostage::STATE_DIE) << "a dead hostage is not released";
    EXPECT_FALSE(s.hostageAnimator->getBool("released"));
    const glm::vec3 where = s.woman().position();
    s.world.seconds(1.0f);
    EXPECT_EQ(s.woman().position(), where);
}

TEST(HostageTaker, ChangeStateNeverRaisesTheDead)
{
    Hold s;
    // Shows first that a living man accepts a change of state, so the refusals below are due to
    // his death.
    s.gangster->changeState(GangsterScript::STATE_RUN);
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_RUN);
    s.gangster->changeState(GangsterScript::STATE_DIE);
    // 1 is the code for holding and 4 the one for running.
    for (int code : {1, 4})
        s.gangster->changeState(code);
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_DIE);
    // The handler of the notification is a second way into running and has to respect his death as
    // well.
    s.gangster->runGangster();
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_DIE);
    EXPECT_FALSE(s.gangsterAnimator->getBool("run"));
}

TEST(HostageTaker, WhilePausedHeNeitherFiresNorRuns)
{
    Hold s;
    s.shoot();
    // At a time scale of 0 the frames still run but game time stands, so the delay of the pending
    // shot does not shrink.
    s.world.engine->time().setTimeScale(0.0f);
    s.world.seconds(2.0f);
    EXPECT_TRUE(s.heard().empty());
    s.world.engine->time().setTimeScale(1.0f);
    // The shot heard before the pause is still pending, and 0.7 s of game time covers its 0.5 s
    // and the 0.1 s before he runs.
    s.world.seconds(0.7f);
    EXPECT_EQ(s.gangster->state, GangsterScript::STATE_RUN);
    s.world.engine->time().setTimeScale(0.0f);
    const glm::vec3 where = s.man().position();
    s.world.seconds(1.0f);
    EXPECT_EQ(s.man().position(), where);
}

// A scene sets the pair up from a file, and a pair missing what it relies on is refused.
TEST(HostageTaker, ASceneFileRefusesAPairThatCannotPlay)
{
    // Puts two component lists into a scene with an Outside object at the top and a Muzzle under
    // the gangster. Each argument is the inside of a JSON array: commas between components, none
    // at the end.
    const auto scene = [](const std::string& gangster, const std::string& hostage) {
        std::string text = R"({"name": "Mall", "objects": [
          {"name": "Outside"},
          {"name": "Gangster", "components": [)";
        text.append(gangster).append(R"(], "children": [{"name": "Muzzle"}]},
          {"name": "Woman", "components": [)");
        text.append(hostage).append("]}]}");
        return text;
    };
    // Ends in a comma because a script always follows it in the list.
    const std::string parts = R"({"type": "StateAnimator"}, {"type": "DamageManager"}, )";
    {
        // A valid pair loads. "./Muzzle" is resolved from the gangster to his own child, while
        // MuzzleFX may name an object outside him.
        TestWorld w;
        w.loadText(scene(parts
                + R"({"type": "GangsterScript", "MuzzleFX": "/Outside", "MuzzlePoint": "./Muzzle"})",
            parts + R"({"type": "Hostage"})"));
        const SceneObject* man = w.scene().findPath("/Gangster");
        ASSERT_TRUE(man);
        const GangsterScript* gangster = man->getBehaviour<GangsterScript>();
        ASSERT_TRUE(gangster);
        EXPECT_EQ(gangster->MuzzlePoint.get(), w.scene().findPath("/Gangster/Muzzle"));
    }
    struct Case {
        const char* what;
        std::string gangster;
        std::string hostage;
        const char* message;
    };
    const std::string taker = R"({"type": "GangsterScript"})";
    const std::string held = R"({"type": "Hostage"})";
    // Each case breaks one requirement and leaves the other character whole, so the expected
    // message has a single cause.
    const Case cases[] = {
        {"a taker without animator", R"({"type": "DamageManager"}, )" + taker, parts + held,
            "/Gangster [GangsterScript]: animation: needs a StateAnimator on its object"},
        {"a taker without hit points", R"({"type": "StateAnimator"}, )" + taker, parts + held,
            "/Gangster [GangsterScript]: damage: needs a DamageManager on its object"},
        {"a taker in a code he has no step for",
            parts + R"({"type": "GangsterScript", "state": 3})", parts + held,
            "/Gangster [GangsterScript]: state: is none of 1 (holding), 4 (running) and 6 (dead)"},
        {"a muzzle outside him", parts + R"({"type": "GangsterScript", "MuzzlePoint": "/Outside"})",
            parts + held,
            "/Gangster [GangsterScript]: MuzzlePoint: names no object inside his own model"},
        {"a hostage without animator", parts + taker, R"({"type": "DamageManager"}, )" + held,
            "/Woman [Hostage]: animation: needs a StateAnimator on its object"},
        {"a hostage without hit points", parts + taker, R"({"type": "StateAnimator"}, )" + held,
            "/Woman [Hostage]: damage: needs a DamageManager on its object"},
    };
    for (const Case& c : cases) {
        TestWorld w;
        const std::string error = w.refusal(scene(c.gangster, c.hostage));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
