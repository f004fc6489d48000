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

} // namespace
