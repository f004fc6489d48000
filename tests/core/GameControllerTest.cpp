/*
 * Checks a mission controller from its first frame to the result screen: sound settings, failures,
 * completion and reward, stored progress, practice, pause and the menu buttons. Most tests build a
 * Mission, put values in the store or the controller, call start, trigger an outcome, let
 * simulated time pass, and then read the labels, the store and a listener's counters. Failures
 * arrive as notifications, while completion comes from the kill count equalling the target. Heart
 * and chip misses open their screen at once; the other outcomes wait, and are checked as still
 * closed after 1 s and open after 2.5 s. One test instead plays many missions in a child process,
 * kills it and inspects the store file left behind.
 */
#include "KillTrial.h"
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/CoreBehaviours.h"
#include "core/GameController.h"
#include "core/LabelText.h"
#include "core/SaveKeys.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/ui/UiImage.h"
#include "frontend/UIController.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Counts the notifications the controller sends out to the rest of the mission.
class MissionListener : public Behaviour {
public:
    static constexpr const char* kClassName = "GameControllerTestListener";
    static void reflect(ClassBuilder<MissionListener>& c)
    {
        // These names must match the notifications subscribed to in Mission's constructor, since
        // the bus calls the operation of the same name.
        c.op("LastMan", &MissionListener::LastMan).op("GameEnd", &MissionListener::GameEnd);
    }

    int lastMan = 0;
    int gameEnd = 0;

    void LastMan() { ++lastMan; }
    void GameEnd() { ++gameEnd; }
};

// A mission scene built in code: the controller with its music, every label it writes, the
// result and pause panels and the action camera (both hidden), and a listener on the bus.
struct Mission {
    // Without the UIController, ui and bloodPanel stay null, so a test built that way must not
    // read them.
    explicit Mission(bool withUiController = true)
    {
        // Test classes go in before any object is made, so the bus knows their operations.
        world.registry.add<MissionListener>();
        Scene& scene = world.scene();

        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        gc = &holder.addBehaviour<GameController>();
        music = &holder.addBehaviour<AudioEmitter>();
        music->clip = SoundClip {"city ambience"};
        music->loop = true;
        if (withUiController) {
            // The panel switcher that owns the blood splash of a killed player.
            ui = &holder.addBehaviour<UIController>();
            SceneObject& panels = scene.createObject("Panels");
            bloodPanel = &scene.createObject("BloodPanel", &panels);
            // Hidden at first, like the result panel, pause panel and action camera below, so that
            // finding one active later proves the controller switched it on.
            bloodPanel->setActive(false);
            ui->Panels = Ref<SceneObject>(&panels);
        }

        canvas = &scene.createObject("Canvas");
        resultPanel = &scene.createObject("ResultPanel", canvas);
        resultPanel->setActive(false);
        pausePanel = &scene.createObject("PausePanel", canvas);
        pausePanel->setActive(false);
        camera = &scene.createObject("ActionCamera");
        camera->setActive(false);
        click = &scene.createObject("ClickSound");
        click->addBehaviour<AudioEmitter>();

        gc->GameCompletePanel = resultPanel;
        gc->PausePanel = pausePanel;
        gc->actioncamera = camera;
        gc->clickSound = click;
        // At 500 coins a kill, completing this default mission pays 1500.
        gc->criminalsToKill = 3;
        gc->MissionText = &label("MissionText");
        gc->MissionDetailsText = &label("MissionDetailsText");
        gc->coinsRewardText = &label("coinsRewardText");
        gc->coinsHeadRewardText = &label("coinsHeadRewardText");
        gc->coinsTotalRewardText = &label("coinsTotalRewardText");
        gc->coinsTotalText = &label("coinsTotalText");
        gc->livesText = &label("livesText");
        // The button starts out as "Next Mission", so a test that finds "Try Again" knows that the
        // controller wrote it.
        gc->nextButtonText = &label("nextButtonText", "Next Mission");
        gc->PauseTitle1 = &label("PauseTitle1");
        gc->PauseTitle2 = &label("PauseTitle2");
        gc->PauseSubtitle = &label("PauseSubtitle");
        gc->PauseDetail = &label("PauseDetail");
        gc->PauseCoins = &label("PauseCoins");
        gc->PauseLives = &label("PauseLives");

        SceneObject& titleObject = scene.createObject("TitleImage", pausePanel);
        titleImage = &titleObject.addBehaviour<UiImage>();
        // A picture that matches no stage sprite: finding "keep" afterwards shows that the
        // controller left the image alone.
        titleImage->picture = ImageAsset {"keep"};
        gc->titleImage = titleImage;
        // One sprite for each stage, named by its index, so the picture shown tells which stage
        // was looked up: stage 3 gives "title3".
        for (int i = 0; i < LabelText::kStageCount; ++i)
            gc->titleImageSprites.push_back(ImageAsset {"title" + std::to_string(i)});

        SceneObject& listenerObject = scene.createObject("Listener");
        listener = &listenerObject.addBehaviour<MissionListener>();
        world.center().AddObserver(*listener, "LastMan");
        world.center().AddObserver(*listener, "GameEnd");
    }

    UiText& label(const std::string& name, const std::string& text = "")
    {
        UiText& t = world.scene().createObject(name, canvas).addBehaviour<UiText>();
        t.text = text;
        return t;
    }

    std::string text(const Ref<UiText>& t) const { return t->text; }

    // The first frame starts the controller, which then listens for outcomes and has applied the
    // sound settings. Stored values and controller fields that matter at start must be set before
    // this call.
    void start() { world.frames(1); }

    // A notification on the bus, or "complete": the counted kills reach the target.
    void trigger(const std::string& event)
    {
        // This only changes the count, and the controller notices it in a later frame; a
        // notification is posted right here.
        if (event == "complete")
            gc->criminalsKilled = gc->criminalsToKill;
        else
            world.center().PostNotification(nullptr, event);
    }

    bool shown() const { return resultPanel->activeSelf(); }

    // The test world has no scene 1 to load, so a request for the menu is recognised by the log
    // line that it leaves.
    bool sceneLoadAsked() const
    {
        const auto& lines = world.log.lines();
        return std::any_of(lines.begin(), lines.end(),
            [](const std::string& l) { return l.starts_with("scene 1 not loaded"); });
    }

    // The failure screen leaves the saved state alone.
    void expectNothingStored(int coins) const
    {
        // The coins argument is the amount expected in the store, or -1 when the key must be
        // missing, because -1 is also the fallback of this read.
        EXPECT_EQ(world.store.getInt("coins", -1), coins);
        EXPECT_FALSE(world.store.hasKey("lives"));
        EXPECT_FALSE(world.store.hasKey("levelCleared"));
        EXPECT_FALSE(world.store.hasKey("currentStage"));
    }

    // The world owns the scene; the pointers after it refer to objects inside and are valid only
    // as long as those objects live.
    TestWorld world;
    GameController* gc = nullptr;
    AudioEmitter* music = nullptr;
    UIController* ui = nullptr;
    SceneObject* bloodPanel = nullptr;
    MissionListener* listener = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* resultPanel = nullptr;
    SceneObject* pausePanel = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* click = nullptr;
    UiImage* titleImage = nullptr;
};

class GameControllerTest : public ::testing::Test {
protected:
    Mission m;
};

} // namespace

TEST_F(GameControllerTest, StartSubscribesToEveryOutcome)
{
    m.start();
    // Exactly one observer for each name: zero would mean an outcome goes unheard, two that it is
    // handled twice.
    for (const char* name : {"OnGameOver", "OnDiePlayer", "escaped", "CivilianKilled", "youkilled",
             "heartMissed", "chipMissed"})
        EXPECT_EQ(m.world.center().observerCount(name), 1u) << name;
}

TEST(GameControllerSettings, SoundAndFxAtStart)
{
    struct Case {
        int sound; // -1: never saved
        int fx;
        bool musicPlays;
        bool clickActive;
    };
    // Music plays when the setting is missing or 1, and not for 0 or 2. The fx setting acts apart
    // from it: a saved 0 switches the click object off.
    const Case cases[] = {
        {-1, -1, true, true},
        {1, 1, true, true},
        {0, -1, false, true},
        {2, -1, false, true},
        {-1, 0, true, false},
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sound " + std::to_string(c.sound) + " fx " + std::to_string(c.fx));
        Mission m;
        if (c.sound >= 0)
            m.world.store.setInt("sound", c.sound);
        if (c.fx >= 0)
            m.world.store.setInt("fx", c.fx);
        // Silent before the first frame, so music heard afterwards was started by the controller
        // and not by the emitter itself.
        EXPECT_FALSE(m.music->isPlaying());
        m.start();
        EXPECT_EQ(m.music->isPlaying(), c.musicPlays);
        EXPECT_EQ(m.click->activeSelf(), c.clickActive);
    }
}

TEST(GameControllerOutcome, EachFailureShowsItsScreen)
{
    struct Case {
        const char* event;
        bool atOnce;
        const char* details;
        const char* nextLabel;
        bool bloodPanel;
    };
    // The blood panel belongs to "OnDiePlayer" alone, although "OnGameOver" shows the same text.
    // "escaped" is the one failure that leaves the button at "Next Mission".
    const Case cases[] = {
        {"OnGameOver", false, "TARGET LOST", "Try Again", false},
        {"OnDiePlayer", false, "TARGET LOST", "Try Again", true},
        {"youkilled", false, "You Are Killed", "Try Again", false},
        {"escaped", false, "TARGET ESCAPED", "Next Mission", false},
        {"CivilianKilled", false, "You Killed Inocent", "Try Again", false},
        {"heartMissed", true, "You Missed Heart", "Try Again", false},
        {"chipMissed", true, "TARGET Missed", "Try Again", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Mission m;
        m.world.store.setInt("coins", 250);
        m.start();
        m.trigger(c.event);
        // Checked before any time passes: the blood shows with the notification itself, ahead of
        // the delayed result screen.
        EXPECT_EQ(m.bloodPanel->activeSelf(), c.bloodPanel);
        // After 1 s neither the panel, the texts nor the "GameEnd" notification may have come;
        // they all belong to the moment the screen opens.
        if (!c.atOnce) {
            m.world.seconds(1);
            EXPECT_FALSE(m.shown());
            EXPECT_FALSE(m.gc->resultShown());
            EXPECT_EQ(m.text(m.gc->MissionText), "");
            EXPECT_EQ(m.listener->gameEnd, 0);
            m.world.seconds(1.5f);
        }
        EXPECT_TRUE(m.shown());
        EXPECT_TRUE(m.gc->resultShown());
        EXPECT_EQ(m.listener->gameEnd, 1);
        EXPECT_EQ(m.text(m.gc->MissionText), "FAILED");
        EXPECT_EQ(m.text(m.gc->MissionDetailsText), c.details);
        EXPECT_EQ(m.text(m.gc->nextButtonText), c.nextLabel);
        EXPECT_EQ(m.text(m.gc->coinsRewardText), "0");
        EXPECT_EQ(m.text(m.gc->coinsHeadRewardText), "0");
        EXPECT_EQ(m.text(m.gc->coinsTotalRewardText), "0");
        EXPECT_EQ(m.text(m.gc->coinsTotalText), "250");
        // No lives were saved, so the screen shows the default of 5, and the next check makes sure
        // that this default was not written to the store.
        EXPECT_EQ(m.text(m.gc->livesText), "5");
        m.expectNothingStored(250);
    }
}

TEST_F(GameControllerTest, FailureOnAFreshInstallShowsTheDefaultWalletAndStoresNothing)
{
    m.start();
    m.trigger("chipMissed");
    // A wallet that was never saved shows as 100, but showing it must not create the key.
    EXPECT_EQ(m.text(m.gc->coinsTotalText), "100");
    EXPECT_FALSE(m.world.store.hasKey("coins"));
    m.expectNothingStored(-1);
}

TEST(GameControllerOutcome, PlayerDeathWithoutAHudStillFails)
{
    // There is no UIController and so no blood panel to show; the failure has to run its course
    // without them.
    Mission m(false);
    m.start();
    m.trigger("OnDiePlayer");
    m.world.seconds(2.5f);
    EXPECT_EQ(m.text(m.gc->MissionDetailsText), "TARGET LOST");
}

TEST(GameControllerOutcome, FirstScreenWins)
{
    struct Case {
        const char* first;
        float gap; // seconds between the two; 0: the same frame
        const char* second;
        const char* title;
        const char* details;
        const char* nextLabel;
    };
    // Three kinds of pairs: two delayed screens, where the earlier event wins; an immediate miss
    // that overtakes a waiting screen, even a completion; and an event after 3 s, when the first
    // screen is already up and must stay.
    const Case cases[] = {
        {"OnGameOver", 1.0f, "escaped", "FAILED", "TARGET LOST", "Try Again"},
        {"escaped", 0.0f, "OnGameOver", "FAILED", "TARGET ESCAPED", "Next Mission"},
        {"CivilianKilled", 1.0f, "youkilled", "FAILED", "You Killed Inocent", "Try Again"},
        {"heartMissed", 1.0f, "chipMissed", "FAILED", "You Missed Heart", "Try Again"},
        {"chipMissed", 0.0f, "heartMissed", "FAILED", "TARGET Missed", "Try Again"},
        // Heart and chip misses fail at once, ahead of a screen still waiting.
        {"OnGameOver", 1.0f, "heartMissed", "FAILED", "You Missed Heart", "Try Again"},
        {"escaped", 0.5f, "chipMissed", "FAILED", "TARGET Missed", "Try Again"},
        {"complete", 1.0f, "heartMissed", "FAILED", "You Missed Heart", "Try Again"},
        {"complete", 1.0f, "chipMissed", "FAILED", "TARGET Missed", "Try Again"},
        // Nothing replaces a screen that is up.
        {"OnGameOver", 3.0f, "chipMissed", "FAILED", "TARGET LOST", "Try Again"},
        {"OnGameOver", 3.0f, "complete", "FAILED", "TARGET LOST", "Try Again"},
        {"complete", 3.0f, "OnGameOver", "ACCOMPLISHED", "TARGET ELIMINATED", "Next Mission"},
        {"complete", 3.0f, "heartMissed", "ACCOMPLISHED", "TARGET ELIMINATED", "Next Mission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.first) + " then " + c.second + " after " + std::to_string(c.gap) + " s");
        Mission m;
        m.start();
        m.trigger(c.first);
        if (c.gap > 0)
            m.world.seconds(c.gap);
        m.trigger(c.second);
        // Five seconds are enough for both screens to fall due, so a single "GameEnd" below shows
        // that the second one did not open.
        m.world.seconds(5);
        EXPECT_EQ(m.text(m.gc->MissionText), c.title);
        EXPECT_EQ(m.text(m.gc->MissionDetailsText), c.details);
        EXPECT_EQ(m.text(m.gc->nextButtonText), c.nextLabel);
        EXPECT_EQ(m.listener->gameEnd, 1);
        const bool paid = std::string(c.title) == "ACCOMPLISHED";
        // Only a completed mission writes coins: 100 by default + 3 × 500 = 1600. A completion
        // overtaken by a miss pays nothing, and the wallet still reads 100.
        EXPECT_EQ(m.world.store.hasKey("coins"), paid);
        EXPECT_EQ(m.text(m.gc->coinsTotalText), paid ? "1600" : "100");
    }
}

// A shot player hears "OnDiePlayer" and "youkilled" in one frame, and both screens fall due
// together: he is told that he was killed. Outcomes heard in other frames, and other outcomes,
// keep the rule that the first screen to open wins.
TEST(GameControllerOutcome, ThePlayersDeathIsWhatHeIsToldWhenTheTargetIsLostWithIt)
{
    struct Case {
        std::vector<const char*> firstFrame;
        std::vector<const char*> nextFrame;
        const char* details;
    };
    // Within one frame "youkilled" replaces a pending "TARGET LOST", whichever of the two comes
    // first. It does not replace an escape or a killed civilian heard earlier, nor a chip miss,
    // which opens its screen at once. When the two are a frame apart, the first one heard stands.
    const Case cases[] = {
        {{"OnDiePlayer", "youkilled"}, {}, "You Are Killed"},
        {{"youkilled", "OnDiePlayer"}, {}, "You Are Killed"},
        {{"OnGameOver", "youkilled"}, {}, "You Are Killed"},
        {{"OnDiePlayer", "escaped", "youkilled"}, {}, "You Are Killed"},
        {{"OnDiePlayer", "youkilled", "OnDiePlayer", "youkilled"}, {}, "You Are Killed"},
        {{"escaped", "OnDiePlayer", "youkilled"}, {}, "TARGET ESCAPED"},
        {{"CivilianKilled", "OnDiePlayer", "youkilled"}, {}, "You Killed Inocent"},
        {{"OnDiePlayer", "youkilled", "chipMissed"}, {}, "TARGET Missed"},
        {{"OnDiePlayer"}, {"youkilled"}, "TARGET LOST"},
        {{"OnGameOver"}, {"OnDiePlayer", "youkilled"}, "TARGET LOST"},
        {{"youkilled"}, {"OnDiePlayer"}, "You Are Killed"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const char* event : c.firstFrame)
            trace += std::string(event) + " ";
        trace += "| ";
        for (const char* event : c.nextFrame)
            trace += std::string(event) + " ";
        SCOPED_TRACE(trace);
        Mission m;
        m.start();
        for (const char* event : c.firstFrame)
            m.trigger(event);
        // This frame is what separates the two lists; everything triggered before it counts as
        // heard together.
        m.world.frames(1);
        for (const char* event : c.nextFrame)
            m.trigger(event);
        m.world.seconds(5);
        EXPECT_EQ(m.text(m.gc->MissionText), "FAILED");
        EXPECT_EQ(m.text(m.gc->MissionDetailsText), c.details);
        EXPECT_EQ(m.listener->gameEnd, 1);
    }
}

namespace {

// The campaign's keys as "key=value" words, for comparing a store before and after.
std::string campaignIn(const KeyValueStore& store)
{
    std::string words;
    // A fixed key order makes two snapshots comparable as strings. Missing keys are left out and
    // not shown as 0, so a key that was newly written also makes a difference.
    for (const char* key : {"coins", "currentStage", "levelCleared", "lives"})
        if (store.hasKey(key)) {
            if (!words.empty())
                words += ' ';
            words.append(key).append("=").append(std::to_string(store.getInt(key, 0)));
        }
    return words;
}

void storeCampaign(KeyValueStore& store)
{
    // Coins and lives differ from the defaults of 100 and 5, so a default that slips in is
    // noticed. The current stage equals the cleared level, the case in which a win moves both on.
    store.setInt("coins", 250);
    store.setInt("currentStage", 3);
    store.setInt("levelCleared", 3);
    store.setInt("lives", 2);
}

} // namespace

// Practice shows how the mission went and what it would have paid, says that it was practice,
// and writes nothing; the same mission played for real still pays and moves the campaign on.
TEST(GameControllerPractice, ShowsTheOutcomeAndStoresNothing)
{
    struct Case {
        bool practice;
        const char* event;
        const char* title;
        const char* details;
        const char* reward;
        const char* coins;
        const char* lives;
        const char* stored;
    };
    const char* kept = "coins=250 currentStage=3 levelCleared=3 lives=2";
    // A real win pays 250 + 1500 = 1750, sets lives to 5 and moves stage and level from 3 to 4. In
    // practice the same 1500 is shown as the reward, while the coins and lives shown are the
    // stored 250 and 2. A failure shows 5 lives in either mode and leaves the stored 2 in place.
    const Case cases[] = {
        {false, "complete", "ACCOMPLISHED", "TARGET ELIMINATED", "1500", "1750", "5",
            "coins=1750 currentStage=4 levelCleared=4 lives=5"},
        {true, "complete", "ACCOMPLISHED", "TARGET ELIMINATED (PRACTICE)", "1500", "250", "2",
            kept},
        {false, "OnGameOver", "FAILED", "TARGET LOST", "0", "250", "5", kept},
        {true, "OnGameOver", "FAILED", "TARGET LOST (PRACTICE)", "0", "250", "5", kept},
        {true, "heartMissed", "FAILED", "You Missed Heart (PRACTICE)", "0", "250", "5", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.practice ? "practice " : "mission ") + c.event);
        Mission m;
        storeCampaign(m.world.store);
        m.gc->practice = c.practice;
        m.start();
        m.trigger(c.event);
        m.world.seconds(2.5f);
        EXPECT_TRUE(m.shown());
        EXPECT_EQ(m.text(m.gc->MissionText), c.title);
        EXPECT_EQ(m.text(m.gc->MissionDetailsText), c.details);
        EXPECT_EQ(m.text(m.gc->coinsTotalRewardText), c.reward);
        EXPECT_EQ(m.text(m.gc->coinsTotalText), c.coins);
        EXPECT_EQ(m.text(m.gc->livesText), c.lives);
        EXPECT_EQ(campaignIn(m.world.store), c.stored);
    }
}

// The shipped firing range, won and lost: the campaign stays as it was.
TEST(GameControllerPractice, TheFiringRangeLeavesTheCampaignAlone)
{
    struct Case {
        const char* event;
        const char* details;
    };
    const Case cases[] = {
        {"complete", "TARGET ELIMINATED (PRACTICE)"},
        {"OnGameOver", "TARGET LOST (PRACTICE)"},
        {"heartMissed", "You Missed Heart (PRACTICE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Loads the scene from the shipped scenes directory, so the practice setting has to come
        // from the scene itself; nothing here sets it.
        TestWorld world(LONGSHOT_SCENES_DIR);
        storeCampaign(world.store);
        const std::string before = campaignIn(world.store);
        std::string error;
        ASSERT_TRUE(world.engine->loadSceneFile(
            std::string(LONGSHOT_SCENES_DIR) + "/range.json", -1, &error))
            << error;
        world.frames(1);
        SceneObject* holder = world.scene().findWithTag("GameController");
        ASSERT_NE(holder, nullptr);
        GameController& gc = *holder->getBehaviour<GameController>();
        // The same two ways of causing an outcome as Mission::trigger, repeated because this world
        // is not built by Mission.
        if (std::string(c.event) == "complete")
            gc.criminalsKilled = gc.criminalsToKill;
        else
            world.center().PostNotification(nullptr, c.event);
        world.seconds(2.5f);
        ASSERT_TRUE(gc.resultShown());
        EXPECT_EQ(gc.MissionDetailsText->text, c.details);
        EXPECT_EQ(campaignIn(world.store), before);
    }
}

TEST(GameControllerCompletion, RewardsTheCountedKillsAndHeadshots)
{
    struct Case {
        int kills;
        int headshots;
        int wallet; // -1: never saved
        const char* kill;
        const char* head;
        const char* total;
        const char* coins;
    };
    // Kills and headshots each pay 500 and are added to the wallet: 2 kills and 1 headshot on 300
    // coins give 1000 + 500 + 300 = 1800. A wallet that was never saved counts as 100, but a saved
    // 0 is a real 0, so the last row ends at 1500 and not 1600.
    const Case cases[] = {
        {3, 0, -1, "1500", "0", "1500", "1600"},
        {2, 1, 300, "1000", "500", "1500", "1800"},
        {1, 2, 0, "500", "1000", "1500", "1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.kills) + " kills " + std::to_string(c.headshots) + " headshots");
        Mission m;
        if (c.wallet >= 0)
            m.world.store.setInt("coins", c.wallet);
        // Starting below 5 shows that a win sets the stored lives back to 5.
        m.world.store.setInt("lives", 2);
        m.gc->criminalsToKill = c.kills;
        m.gc->headshots = c.headshots;
        m.start();
        m.trigger("complete");
        m.world.seconds(1);
        // Between the last kill and the screen the completion is pending: it is known to be due,
        // but no panel is up and no "GameEnd" has been sent.
        EXPECT_TRUE(m.gc->completionScheduled());
        EXPECT_FALSE(m.shown());
        EXPECT_EQ(m.listener->gameEnd, 0);
        m.world.seconds(1.5f);
        EXPECT_TRUE(m.shown());
        EXPECT_TRUE(m.gc->resultShown());
        EXPECT_EQ(m.listener->gameEnd, 1);
        EXPECT_EQ(m.text(m.gc->MissionText), "ACCOMPLISHED");
        EXPECT_EQ(m.text(m.gc->MissionDetailsText), "TARGET ELIMINATED");
        EXPECT_EQ(m.text(m.gc->nextButtonText), "Next Mission");
        EXPECT_EQ(m.text(m.gc->coinsRewardText), c.kill);
        EXPECT_EQ(m.text(m.gc->coinsHeadRewardText), c.head);
        EXPECT_EQ(m.text(m.gc->coinsTotalRewardText), c.total);
        EXPECT_EQ(m.text(m.gc->coinsTotalText), c.coins);
        EXPECT_EQ(m.text(m.gc->livesText), "5");
        EXPECT_EQ(std::to_string(m.world.store.getInt("coins", -1)), c.coins);
        EXPECT_EQ(m.world.store.getInt("lives", -1), 5);
    }
}

TEST_F(GameControllerTest, RewardCountsKillsAtTheMomentTheScreenOpens)
{
    m.gc->criminalsToKill = 2;
    m.start();
    m.trigger("complete");
    m.world.seconds(1);
    // The count passes the target of 2 while the screen is pending. The completion still stands,
    // and the reward uses the new numbers: 3 × 500 + 500 = 2000, added to the default 100.
    m.gc->criminalsKilled = 3;
    m.gc->headshots = 1;
    m.world.seconds(1.5f);
    EXPECT_EQ(m.text(m.gc->coinsRewardText), "1500");
    EXPECT_EQ(m.text(m.gc->coinsHeadRewardText), "500");
    EXPECT_EQ(m.text(m.gc->coinsTotalRewardText), "2000");
    EXPECT_EQ(m.text(m.gc->coinsTotalText), "2100");
    EXPECT_EQ(m.world.store.getInt("coins", -1), 2100);
}

TEST(GameControllerCompletion, AdvancesTheStoredProgress)
{
    struct Case {
        int levelCleared; // -1: never saved
        int currentStage;
        int levelAfter;
        int stageAfter;
    };
    // The current stage moves on by one, but the cleared level rises only when the stage just
    // played equals it: with level 4 and stage 1, only the stage changes, to 2. Missing keys count
    // as 0, so a fresh install ends at 1 and 1.
    const Case cases[] = {
        {3, 3, 4, 4}, // the newest stage cleared
        {4, 1, 4, 2}, // an older stage replayed
        {5, -1, 5, 1}, // replaying the first stage
        {20, 20, 21, 21}, // the last stage that still counts
        {21, 21, 21, 21}, // past the end: nothing moves
        {-1, -1, 1, 1}, // fresh install
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("levelCleared " + std::to_string(c.levelCleared) + " currentStage "
            + std::to_string(c.currentStage));
        Mission m;
        if (c.levelCleared >= 0)
            m.world.store.setInt("levelCleared", c.levelCleared);
        if (c.currentStage >= 0)
            m.world.store.setInt("currentStage", c.currentStage);
        m.start();
        m.trigger("complete");
        m.world.seconds(2.5f);
        ASSERT_TRUE(m.gc->resultShown());
        EXPECT_EQ(m.world.store.getInt("levelCleared", 0), c.levelAfter);
        EXPECT_EQ(m.world.store.getInt("currentStage", 0), c.stageAfter);
    }
}

constexpr int kWins = 200;
constexpr int kWalletAtStart = 1000;
// One counted kill and no headshot.
constexpr int kRewardPerWin = 500;
// The replays go round the first stages of the campaign, below its frontier.
constexpr int kStagesReplayed = 20;

// The stage win `won` (1, 2, ...) replays; each win selects the next stage and pays the reward.
int stageReplayedBy(int won)
{
    // Wins 1 to 20 replay the stages 0 to 19, and win 21 starts again at 0.
    return (won - 1) % kStagesReplayed;
}

// Wins one mission after another in a process of its own, on a store file, each a replay of
// a stage below the frontier, selected as the menu would before the mission. Reports each win
// once the game says its result is saved.
void winMissions(const std::string& storePath, const KillTrial::Report& report)
{
    Log log;
    log.setEcho(false);
    KeyValueStore store(storePath, &log);
    BehaviourRegistry registry;
    registerCoreBehaviours(registry);
    Engine engine(registry, store, log, Engine::Settings {LONGSHOT_TEST_DATA, 1});
    for (int won = 1; won <= kWins; ++won) {
        // Written before the mission as a separate step from its result, so a kill can land
        // between the two; the parent's check allows for that state.
        store.setInt("currentStage", stageReplayedBy(won));
        Scene& scene = engine.createScene("mission");
        // Every createScene call gets a new controller, so this reference must not be kept beyond
        // one pass. No labels or panels are connected, as only the stored result matters here.
        GameController& gc = scene.createObject("GameController").addBehaviour<GameController>();
        engine.runFrame(1.0f / 60.0f);
        gc.criminalsKilled = gc.criminalsToKill;
        // Waits for the delayed screen, with a limit of 600 frames, or 10 s of simulated time, so
        // that a mission which does not finish cannot hang the child.
        for (int frame = 0; frame < 600 && !gc.resultShown(); ++frame)
            engine.runFrame(1.0f / 60.0f);
        // Ends the child at once with a status of its own, which the parent prints when it finds
        // that the child was not killed.
        if (!gc.resultShown())
            _exit(4);
        // The screen can be up before the result is saved. Reporting must wait for the save,
        // because the parent takes every reported win as paid.
        while (!gc.resultSaved())
            std::this_thread::yield();
        report(won);
    }
}

// The kill lands after a random number of reported wins and a random wait, usually inside the
// next result; whatever it interrupts, the stored stage is one the wins paid for: the stage after
// the last paid win, or the next replay selected before its result.
TEST(GameControllerCompletion, AKillDuringTheResultNeverKeepsTheProgressWithoutTheReward)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that happen at the same time out of each other's
    // files.
    const fs::path dir
        = fs::temp_directory_path() / ("longshot-result-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // A fixed seed draws the same kill points and waits in each run, although the exact instant of
    // the kill still depends on timing.
    std::mt19937 dice(23);
    for (int trial = 0; trial < 5; ++trial) {
        // Stopping at kWins - 1 leaves at least one more win to play, so the kill has something to
        // interrupt.
        const int killAfter = std::uniform_int_distribution<int>(1, kWins - 1)(dice);
        const int waitMicros = std::uniform_int_distribution<int>(0, 3000)(dice);
        SCOPED_TRACE("trial " + std::to_string(trial) + ": kill after win "
            + std::to_string(killAfter) + " and " + std::to_string(waitMicros) + " us");
        const std::string path = (dir / ("trial" + std::to_string(trial) + ".sqlite3")).string();
        {
            // The scope closes this store before the child opens the same path.
            KeyValueStore seed(path);
            seed.setInt("coins", kWalletAtStart);
            // With the cleared level already at the last stage, the replays leave it alone, and
            // the current stage is the only progress that moves.
            seed.setInt("levelCleared", SaveKeys::kLastStage);
            seed.setInt("currentStage", 0);
        }
        const KillTrial::Outcome outcome = KillTrial::run(
            [&path](const KillTrial::Report& report) { winMissions(path, report); }, killAfter,
            waitMicros);
        ASSERT_TRUE(outcome.killed) << "child exited early with status " << outcome.status;
        ASSERT_EQ(outcome.reported, killAfter);

        const KeyValueStore store(path);
        const int coins = store.getInt("coins", -1);
        // The wallet may have grown only by whole rewards; any remainder would mean that something
        // other than complete wins was stored.
        ASSERT_EQ((coins - kWalletAtStart) % kRewardPerWin, 0) << coins;
        const int paid = (coins - kWalletAtStart) / kRewardPerWin;
        // Every reported win was saved before its report. More may have been paid, since the child
        // plays on until the kill arrives.
        EXPECT_GE(paid, killAfter);
        const int stage = store.getInt("currentStage", -1);
        // After 5 paid wins, the stage after win 5 and the stage chosen for win 6 are both 5: a 6
        // would be progress without its reward, a 4 a reward without its progress. The two differ
        // only where the round restarts: after 20 paid wins, 20 and 0 are both valid.
        EXPECT_TRUE(stage == stageReplayedBy(paid) + 1 || stage == stageReplayedBy(paid + 1))
            << "stage " << stage << " after " << paid << " paid wins";
    }
    // The error_code overload does not throw, so a failed clean-up cannot fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST_F(GameControllerTest, TwoKillsInOneFrameJumpingPastTheTargetNeverComplete)
{
    m.gc->criminalsKilled = 2;
    m.start();
    // The count goes from 2 to 4 between frames and so does not equal the target of 3 in any of
    // them. Completion needs that equality, and the mission stays open with nothing stored.
    m.gc->criminalsKilled = 4;
    m.world.seconds(5);
    EXPECT_FALSE(m.gc->completionScheduled());
    EXPECT_FALSE(m.gc->resultShown());
    EXPECT_FALSE(m.shown());
    EXPECT_EQ(m.text(m.gc->MissionText), "");
    EXPECT_EQ(m.listener->gameEnd, 0);
    EXPECT_FALSE(m.world.store.hasKey("coins"));
}

TEST_F(GameControllerTest, ActionCameraComesOnForTheLastTarget)
{
    m.start();
    m.world.frames(10);
    EXPECT_FALSE(m.camera->activeSelf());
    m.gc->criminalsKilled = 1;
    m.world.frames(10);
    EXPECT_FALSE(m.camera->activeSelf());
    EXPECT_EQ(m.listener->lastMan, 0);
    // Two of three targets are down, so one is left: this is the moment for the camera and
    // "LastMan".
    m.gc->criminalsKilled = 2;
    m.world.frames(1);
    EXPECT_TRUE(m.camera->activeSelf());
    EXPECT_EQ(m.listener->lastMan, 1);
    m.world.frames(30);
    // The count stays at 2 for 30 more frames, yet the notification must not be repeated in each
    // of them.
    EXPECT_EQ(m.listener->lastMan, 1);
    EXPECT_FALSE(m.gc->completionScheduled());
}

TEST_F(GameControllerTest, SingleTargetMissionGoesToTheActionCameraInTheFirstFrame)
{
    // With a target of one, the last man is already the only one left before any kill, so the
    // first frame has to switch the camera on.
    m.gc->criminalsToKill = 1;
    m.start();
    EXPECT_TRUE(m.camera->activeSelf());
    EXPECT_EQ(m.listener->lastMan, 1);
}

TEST_F(GameControllerTest, NoActionCameraNoLastMan)
{
    m.gc->criminalsToKill = 1;
    // Clears only the controller's reference. The camera object stays in the scene, so its state
    // can still be checked, and "LastMan" must stay unsent as well.
    m.gc->actioncamera.reset();
    m.world.frames(10);
    EXPECT_FALSE(m.camera->activeSelf());
    EXPECT_EQ(m.listener->lastMan, 0);
}

TEST(GameControllerPause, ShowsTheStageBriefingAndWallet)
{
    struct Case {
        int stage; // -1: never saved
        int coins;
        int lives;
        const char* title1;
        const char* title2;
        const char* subtitle;
        const char* coinsText;
        const char* livesText;
        const char* picture;
    };
    // Missing keys show stage 0, 100 coins and 5 lives. Stage 19 is the last one with a briefing;
    // for 20 and 21 the texts stay empty and the title image keeps its picture.
    const Case cases[] = {
        {-1, -1, -1, "First", "Blood", "Find and Kill", "100", "5", "title0"},
        {3, 700, 2, "Save", "The Hostage", "Kill The gangster", "700", "2", "title3"},
        {19, 0, 1, "Final", "Destination", "We Found the Master Mind", "0", "1", "title19"},
        {20, 50, 5, "", "", "", "50", "5", "keep"},
        {21, 50, 5, "", "", "", "50", "5", "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        Mission m;
        if (c.stage >= 0)
            m.world.store.setInt("currentStage", c.stage);
        if (c.coins >= 0)
            m.world.store.setInt("coins", c.coins);
        if (c.lives >= 0)
            m.world.store.setInt("lives", c.lives);
        m.start();
        m.gc->pauseGame();
        EXPECT_EQ(m.world.engine->time().timeScale(), 0.0f);
        EXPECT_TRUE(m.pausePanel->activeSelf());
        // Pausing sends "GameEnd" too, although no result screen has opened.
        EXPECT_EQ(m.listener->gameEnd, 1);
        EXPECT_EQ(m.text(m.gc->PauseTitle1), c.title1);
        EXPECT_EQ(m.text(m.gc->PauseTitle2), c.title2);
        EXPECT_EQ(m.text(m.gc->PauseSubtitle), c.subtitle);
        const int stage = std::max(c.stage, 0);
        // The stage must be checked against the count before it is used as an index, because two
        // of the rows lie past the end of the descriptions.
        EXPECT_EQ(m.text(m.gc->PauseDetail),
            stage < LabelText::kStageCount ? LabelText::Description()[stage] : "");
        EXPECT_EQ(m.text(m.gc->PauseCoins), c.coinsText);
        EXPECT_EQ(m.text(m.gc->PauseLives), c.livesText);
        EXPECT_EQ(m.titleImage->picture.name, c.picture);
        // Showing the default coins or lives must not save them: each key exists afterwards only
        // if the row had stored it.
        EXPECT_EQ(m.world.store.hasKey("coins"), c.coins >= 0);
        EXPECT_EQ(m.world.store.hasKey("lives"), c.lives >= 0);
        EXPECT_FALSE(m.shown());

        m.gc->play();
        EXPECT_EQ(m.world.engine->time().timeScale(), 1.0f);
        EXPECT_FALSE(m.pausePanel->activeSelf());
    }
}

TEST_F(GameControllerTest, PauseHoldsAPendingScreen)
{
    m.start();
    m.trigger("OnGameOver");
    m.gc->pauseGame();
    // The frames still run, but at time scale 0 the pending delay makes no progress, so even 5 s
    // bring no screen.
    m.world.seconds(5);
    EXPECT_FALSE(m.shown());
    EXPECT_EQ(m.text(m.gc->MissionText), "");
    m.gc->play();
    // The delay continues only from here: still closed after 1 s of play, open by 2.5 s.
    m.world.seconds(1);
    EXPECT_FALSE(m.shown());
    m.world.seconds(1.5f);
    EXPECT_TRUE(m.shown());
    EXPECT_EQ(m.text(m.gc->MissionDetailsText), "TARGET LOST");
}

TEST(GameControllerButtons, LeadBackToTheMenu)
{
    for (const char* button : {"restartGame", "quit", "next"}) {
        SCOPED_TRACE(button);
        Mission m;
        m.start();
        // Paused first, because these buttons are also pressed from the pause panel, and the time
        // scale of 0 must not follow the player into the menu.
        m.gc->pauseGame();
        Scene* before = &m.world.scene();
        EXPECT_FALSE(m.sceneLoadAsked());
        // Calls the operation by class and method name, so the test also fails if a button's
        // operation is not reflected.
        ASSERT_TRUE(m.gc->object().callOn("GameController", button));
        EXPECT_TRUE(m.sceneLoadAsked());
        // The request finds no scene to load here, so the current one has to stay in place.
        EXPECT_EQ(&m.world.scene(), before);
        EXPECT_FALSE(m.world.engine->time().paused()) << "the menu must not start paused";
        if (std::string(button) == "restartGame") {
            EXPECT_EQ(m.world.engine->time().timeScale(), 1.0f);
        }
    }
}

TEST_F(GameControllerTest, ButtonPressedDuringAFrameStillAsksForTheMenu)
{
    m.start();
    // The delayed call runs "next" from inside a frame, unlike the direct calls in the button
    // test. It is due at 0.5 s: not yet asked for at 0.25 s, asked for by 0.75 s.
    m.gc->delayedCall("next", 0.5f);
    m.world.seconds(0.25f);
    EXPECT_FALSE(m.sceneLoadAsked());
    m.world.seconds(0.5f);
    EXPECT_TRUE(m.sceneLoadAsked());
}
