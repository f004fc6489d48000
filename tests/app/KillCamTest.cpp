#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Replay.h"
#include "app/RunResult.h"
#include "app/StateHash.h"
#include "core/GameController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiLayout.h"
#include "weapon/ActionCamera.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <variant>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Every key and value of a store, as text: equal texts, equal stores.
std::string valuesOf(const KeyValueStore& store)
{
    std::string text;
    const KeyValueStore::Batch all = store.snapshot();
    for (const KeyValueStore::Batch::Entry& e : all.entries()) {
        text += e.key + "=";
        text += std::holds_alternative<int>(e.value) ? std::to_string(std::get<int>(e.value))
                                                     : std::to_string(std::get<float>(e.value));
        text += " ";
    }
    return text;
}

std::set<std::string> filesIn(const std::string& dir)
{
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        files.insert(e.path().string());
    return files;
}

// How a stage is entered: with --stage, or from the menu's mission panel, after the menu has
// drawn from the random source.
enum class Entry { Stage, Menu };

// A stage played by the autoplay in a session of the game, up to its result panel. `result` is
// the run's result line, counted from the stage's first frame.
struct PlayedStage {
    std::string dir;
    std::unique_ptr<GameSession> session;
    GameController* controller = nullptr;
    RunResult result;

    PlayedStage(const std::string& name, const char* autoplay, Entry entry = Entry::Stage)
        : dir(::testing::TempDir() + "longshot-killcam-" + name + "-" + std::to_string(::getpid()))
    {
        std::filesystem::remove_all(dir);
        CommandLine options;
        options.headless = true;
        options.stage = entry == Entry::Stage ? 0 : -1;
        options.scene = 1;
        options.autoplay = autoplay;
        options.dataDir = dir;
        std::string error;
        session = GameSession::start(options, error);
        EXPECT_TRUE(session) << error;
        if (!session || (entry == Entry::Menu && !startFromTheMenu()))
            return;
        controller
            = engine().scene()->findWithTag("GameController")->getBehaviour<GameController>();
        long frame = 0;
        for (; frame < 60 * 60 && !controller->resultShown(); ++frame)
            runFrame(frame);
        // Past the second the result's buttons ignore presses.
        for (int i = 0; i < 60; ++i)
            runFrame(frame++);
    }

    void runFrame(long frame)
    {
        session->runFrame(kFrame);
        result.afterFrame(frame, engine());
    }

    // The menu runs for a while (the clocks run on, the physics steps fall out of step with a
    // fresh engine's) and draws from the random source before the stage loads.
    bool startFromTheMenu()
    {
        for (int i = 0; i < 90; ++i)
            session->runFrame(kFrame);
        // As a splash's or a menu's crowd and adverts would.
        for (int i = 0; i < 100; ++i)
            engine().random().range(0, 100);
        for (const char* button :
            {"/Menu/MainPanel/PlayButton", "/Menu/MissionPanel/Frame/StartButton"}) {
            SceneObject* o = engine().scene()->findPath(button);
            EXPECT_TRUE(o && o->activeInHierarchy()) << button;
            if (!o)
                return false;
            tap(*o);
        }
        EXPECT_EQ(engine().scene()->index(), 2);
        return engine().scene()->index() == 2;
    }
    ~PlayedStage() { std::filesystem::remove_all(dir); }

    Engine& engine() { return session->engine(); }
    SceneObject& replayShotButton()
    {
        return *engine().scene()->findPath("/GameController/Canvas/ResultPanel/ReplayShotButton");
    }

    void tap(SceneObject& button)
    {
        const Rect r = UiLayout::rectOf(button, engine().screenSize());
        const glm::vec2 centre {r.x + r.width / 2, r.y + r.height / 2};
        engine().input().fingerDown(1, centre);
        session->runFrame(kFrame);
        engine().input().fingerUp(1, centre);
        session->runFrame(kFrame);
    }

    uint64_t poses()
    {
        StateHash hash;
        hash.addCharacters(engine().scene());
        return hash.value();
    }
};

// A failed mission has no last kill to show.
TEST(KillCam, IsOfferedAfterAWinOnly)
{
    PlayedStage won("won", "win");
    ASSERT_TRUE(won.session && won.controller->resultShown());
    EXPECT_TRUE(won.replayShotButton().activeSelf());
    PlayedStage failed("failed", "miss");
    ASSERT_TRUE(failed.session && failed.controller->resultShown());
    EXPECT_FALSE(failed.replayShotButton().activeSelf());
}

// The result panel's button plays the last kill again: its bullet followed by the bullet
// camera, then seen from beside the target, then the result panel is back. The kill cam plays
// in an engine of its own: the game's scene, its store and the data folder are as they were.
TEST(KillCam, ShowsTheShotAndChangesNothingOfTheCampaign)
{
    PlayedStage played("shot", "win");
    ASSERT_TRUE(played.session && played.controller->resultShown());
    GameSession& session = *played.session;
    const std::string store = valuesOf(session.store());
    const std::set<std::string> files = filesIn(played.dir);
    const int kills = played.controller->criminalsKilled;

    played.tap(played.replayShotButton());
    ASSERT_TRUE(session.showingKillCam());
    // The game's scene waits from here on.
    const uint64_t poses = played.poses();
    EXPECT_NE(&session.shownEngine(), &session.engine());
    bool followed = false;
    bool beside = false;
    int frames = 0;
    for (; session.showingKillCam() && frames < 60 * 60; ++frames) {
        Scene* shown = session.shownEngine().scene();
        ASSERT_NE(shown, nullptr);
        followed = followed || ActionCamera::followingIn(*shown);
        beside = beside || (followed && shown->findByName("KillCamView"));
        session.runFrame(kFrame);
    }
    EXPECT_FALSE(session.showingKillCam()) << frames;
    EXPECT_TRUE(followed);
    EXPECT_TRUE(beside);
    EXPECT_EQ(&session.shownEngine(), &session.engine());
    EXPECT_EQ(valuesOf(session.store()), store);
    EXPECT_EQ(filesIn(played.dir), files);
    EXPECT_EQ(played.poses(), poses);
    EXPECT_EQ(played.controller->criminalsKilled, kills);
    EXPECT_TRUE(played.controller->resultShown());
    // The panel offers it again.
    played.tap(played.replayShotButton());
    EXPECT_TRUE(session.showingKillCam());
}

// A stage entered from the menu is recorded from its first frame, the random source as the menu
// left it: its kept replay plays to the same result line and hash, and its won result panel
// offers the kill cam.
TEST(KillCam, AStageEnteredFromTheMenuIsKeptAndOffersTheShot)
{
    PlayedStage played("menu", "win", Entry::Menu);
    ASSERT_TRUE(played.controller && played.controller->resultShown());
    EXPECT_TRUE(played.replayShotButton().activeSelf());
    const std::string line = played.result.line(played.session->stage(), played.session->store());
    EXPECT_NE(line.find("result: ACCOMPLISHED"), std::string::npos) << line;
    ASSERT_TRUE(played.session->keepRecording());

    std::string error;
    const std::optional<Replay> kept = Replay::read(Replay::keptFile(played.dir, 0), error);
    ASSERT_TRUE(kept) << error;
    EXPECT_FALSE(kept->random.empty());
    CommandLine options;
    options.headless = true;
    options.stage = kept->stage;
    options.seed = kept->seed;
    options.dataDir = played.dir + "/elsewhere";
    std::unique_ptr<GameSession> replayed = GameSession::start(options, error, &*kept);
    ASSERT_TRUE(replayed) << error;
    RunResult result;
    for (long frame = 0; !replayed->replayEnded(); ++frame) {
        replayed->runFrame(kFrame);
        result.afterFrame(frame, replayed->engine());
    }
    EXPECT_EQ(result.line(replayed->stage(), replayed->store()), line);

    played.tap(played.replayShotButton());
    EXPECT_TRUE(played.session->showingKillCam());
}

// The result panel's NEXT leaves for the menu: the stage's replay is kept there and then, up to
// the press that left, and the menu is not recorded.
TEST(KillCam, LeavingAStageKeepsItsReplayUpToThePressThatLeft)
{
    PlayedStage played("leave", "win");
    ASSERT_TRUE(played.controller && played.controller->resultShown());
    SceneObject* next
        = played.engine().scene()->findPath("/GameController/Canvas/ResultPanel/NextButton");
    ASSERT_TRUE(next && next->activeInHierarchy());
    played.tap(*next);
    ASSERT_EQ(played.engine().scene()->index(), 1);
    EXPECT_EQ(played.session->recording(), nullptr);

    std::string error;
    const std::optional<Replay> kept = Replay::read(Replay::keptFile(played.dir, 0), error);
    ASSERT_TRUE(kept) << error;
    CommandLine options;
    options.headless = true;
    options.stage = kept->stage;
    options.dataDir = played.dir + "/elsewhere";
    std::unique_ptr<GameSession> replayed = GameSession::start(options, error, &*kept);
    ASSERT_TRUE(replayed) << error;
    while (!replayed->replayEnded())
        replayed->runFrame(kFrame);
    EXPECT_EQ(replayed->engine().scene()->index(), 1);
}

} // namespace
