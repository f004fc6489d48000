#include "GameProcess.h"
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// SQLite reads a file name that starts with "file:" as a URI where it is built to; the game's
// data folder is a folder whatever its name, so the store is a file in it and outlives the run.
TEST(DataDir, AFolderNamedLikeAUriKeepsTheStoreInAFile)
{
    namespace fs = std::filesystem;
    const fs::path dir
        = fs::path(::testing::TempDir()) / ("longshot-uri-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string folder = "file:x?mode=memory&x=";
    const std::string command = "cd '" + dir.string() + "' && " + LONGSHOT_BINARY
        + " --headless --stage 0 --frames 1 --data-dir '" + folder + "'";
    const auto [exitCode, out] = runCommand(command);
    EXPECT_EQ(exitCode, 0) << out;

    const fs::path file = dir / folder / "prefs.sqlite3";
    ASSERT_TRUE(fs::is_regular_file(file)) << out;
    const KeyValueStore store(file.string());
    EXPECT_EQ(store.getInt("currentStage", -1), 0);
    fs::remove_all(dir);
}

} // namespace
