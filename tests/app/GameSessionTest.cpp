#include "app/GameSession.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include <unistd.h>

namespace {

// The command line refuses such stages first; a session started in code (a benchmark, a fuzz
// target) refuses them too, before any scene index is computed from them.
TEST(GameSession, AStagePastTheCampaignIsRefusedBeforeItsSceneIsLookedFor)
{
    const std::string dir = ::testing::TempDir() + "longshot-session-" + std::to_string(getpid());
    for (int stage : {22, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(stage);
        CommandLine options;
        options.stage = stage;
        options.scenesDir = LONGSHOT_SCENES_DIR;
        options.dataDir = dir;
        const std::string expected
            = "--stage " + std::to_string(stage) + ": the campaign has no stage";
        std::string error;
        EXPECT_FALSE(GameSession::stageHasScene(options, error));
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        error.clear();
        EXPECT_EQ(GameSession::start(options, error), nullptr);
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
    std::filesystem::remove_all(dir);
}

// A stage left running must not grow its recording for ever: past the limit it is dropped, and
// a --record file asked for is reported as not written rather than written cut short.
TEST(GameSession, ARecordingPastItsLimitIsDroppedAndSaidSo)
{
    const std::string dir
        = ::testing::TempDir() + "longshot-session-long-" + std::to_string(getpid());
    const struct {
        const char* name;
        size_t frames;
        std::string record;
        bool recording;
        bool kept;
    } cases[] = {
        {"within the limit", 30, "", true, true},
        {"past it", 31, "", false, true},
        {"past it with --record", 31, dir + "/r.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        CommandLine options;
        options.stage = 0;
        options.scenesDir = LONGSHOT_SCENES_DIR;
        options.dataDir = dir;
        options.record = c.record;
        std::string error;
        std::unique_ptr<GameSession> session = GameSession::start(options, error);
        ASSERT_NE(session, nullptr) << error;
        session->setLongestRecording(30);
        for (size_t frame = 0; frame < c.frames; ++frame)
            session->runFrame(1.0f / 60.0f);
        EXPECT_EQ(session->recording() != nullptr, c.recording);
        EXPECT_EQ(session->keepRecording(), c.kept);
        if (!c.record.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.record));
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
