/*
 * Checks how a ScenesDir picks the folder of scene files: the installed one first, then the source
 * tree, then an empty result with an error text. The fixture keeps both folders below a root of
 * its own, and a case creates the ones it wants before it calls find. A folder handed to find wins
 * over both. The last case also covers a lookup without a binary path and one built from nothing.
 */
#include "app/ScenesDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An installed prefix and a source tree under one folder of this test process, each made only
// when a case asks for it.
class ScenesDirLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time from deleting each other's folders.
        root_ = fs::path(::testing::TempDir())
            / ("longshot-scenes-dir-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string installed() const { return (root_ / "usr/share/longshot").string(); }
    std::string source() const { return (root_ / "src/scenes").string(); }
    // The relative path starts at the binary's folder: usr/bin joined with ../share/longshot must
    // come out as the usr/share/longshot that installed() spells. The bin folder is not created,
    // so the dots have to be resolved without it.
    ScenesDir lookup() const { return {root_ / "usr/bin/longshot", "../share/longshot", source()}; }

    fs::path root_;
};

TEST_F(ScenesDirLookup, TheInstalledFolderComesFirstThenTheSourceTreeThenNothing)
{
    struct Case {
        const char* name;
        bool installedExists;
        bool sourceExists;
        bool expectInstalled;
        bool expectSource;
    };
    const Case cases[] = {
        {"both", true, true, true, false},
        {"installed only", true, false, true, false},
        {"source only", false, true, false, true},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one root. Without this, "source only" would still find the installed
        // folder of the row before it.
        fs::remove_all(root_ / "usr");
        fs::remove_all(root_ / "src");
        if (c.installedExists)
            fs::create_directories(installed());
        if (c.sourceExists)
            fs::create_directories(source());
        std::string error;
        const std::string found = lookup().find("", error);
        const std::string expected
            = c.expectInstalled ? installed() : (c.expectSource ? source() : "");
        EXPECT_EQ(found, expected);
        EXPECT_EQ(error.empty(), !expected.empty()) << error;
    }
}

// A player told where the scenes are is believed, even before the folder is looked at: the
// scene's own load then names the file it could not open.
TEST_F(ScenesDirLookup, TheCommandLinesFolderOverridesBoth)
{
    fs::create_directories(installed());
    fs::create_directories(source());
    std::string error;
    EXPECT_EQ(lookup().find("elsewhere/scenes", error), "elsewhere/scenes");
    EXPECT_EQ(error, "");
}

TEST_F(ScenesDirLookup, WhenNothingIsFoundTheErrorSaysWhereItLooked)
{
    std::string error;
    EXPECT_EQ(lookup().find("", error), "");
    EXPECT_EQ(error,
        "no folder of scene files found; looked in " + installed() + " and " + source()
            + "; give one with --scenes-dir DIR");

    const ScenesDir noBinaryPath {{}, "../share/longshot", source()};
    EXPECT_EQ(noBinaryPath.candidates(), std::vector<std::string> {source()});
    const ScenesDir nothing {};
    // The text of the first find is still in the string, so this also shows that a new error
    // replaces the old one.
    nothing.find("", error);
    EXPECT_EQ(error,
        "no folder of scene files found; looked in nothing (the binary's own path cannot be "
        "read); give one with --scenes-dir DIR");
}

} // namespace
