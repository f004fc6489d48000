#include "app/CommandLine.h"
#include "app/GameSession.h"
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

// A stage played by the autoplay in a session of the game, up to its result panel.
struct PlayedStage {
    std::string dir;
    std::unique_ptr<GameSession> session;
    GameController* controller = nullptr;

    PlayedStage(const std::string& name, const char* autoplay)
        : dir(::testing::TempDir() + "longshot-killcam-" + name + "-" + std::to_string(::getpid()))
    {
        std::filesystem::remove_all(dir);
        CommandLine options;
        options.headless = true;
        options.stage = 0;
        options.autoplay = autoplay;
        options.dataDir = dir;
        std::string error;
        session = GameSession::start(options, error);
        EXPECT_TRUE(session) << error;
        if (!session)
            return;
        controller
            = engine().scene()->findWithTag("GameController")->getBehaviour<GameController>();
        for (int i = 0; i < 60 * 60 && !controller->resultShown(); ++i)
            session->runFrame(kFrame);
        // Past the second the result's buttons ignore presses.
        for (int i = 0; i < 60; ++i)
            session->runFrame(kFrame);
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

} // namespace
