#include "app/CommandLine.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vector>

namespace {

std::optional<CommandLine> parse(std::vector<const char*> args, std::string& error)
{
    args.insert(args.begin(), "longshot");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), error);
}

TEST(CommandLine, ReadsEveryOption)
{
    std::string error;
    auto c = parse({"--headless", "--stage", "3", "--frames", "120", "--seed", "42", "--data-dir",
                       "/tmp/x", "--scenes-dir", "s"},
        error);
    ASSERT_TRUE(c) << error;
    EXPECT_TRUE(c->headless);
    EXPECT_EQ(c->stage, 3);
    EXPECT_EQ(c->frames, 120);
    EXPECT_EQ(c->seed, 42u);
    EXPECT_EQ(c->dataDir, "/tmp/x");
    EXPECT_EQ(c->scenesDir, "s");
    c = parse(
        {"--scene", "2", "--screenshot", "out.png", "--stats", "--size", "800x480", "--fullscreen"},
        error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->screenshot, "out.png");
    EXPECT_TRUE(c->stats);
    EXPECT_EQ(c->width, 800);
    EXPECT_EQ(c->height, 480);
    EXPECT_TRUE(c->fullscreen);
    c = parse({"--scene-file", "a.json", "--seconds", "2.5", "--check-scenes"}, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->sceneFile, "a.json");
    EXPECT_DOUBLE_EQ(c->seconds, 2.5);
    EXPECT_TRUE(c->checkScenes);
}

TEST(CommandLine, RefusesBadArguments)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--fly"},
        {"--scene"},
        {"--scene", "x"},
        {"--scene", "-1"},
        {"--stage", "2", "--scene", "3"},
        {"--scene-file", "a", "--stage", "1"},
        {"--seconds", "1", "--frames", "2"},
        {"--seconds", "nan"},
        {"--frames", "12abc"},
        {"--seed", "-3"},
        {"--size", "800"},
        {"--size", "10x10"},
        {"--headless", "--screenshot", "a.png"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

struct ProcessResult {
    int exitCode;
    std::string out;
};

ProcessResult runGame(const std::string& args)
{
    const std::string command = std::string(LONGSHOT_BINARY) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer {};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Headless, AMissionRunsToItsResultAndKeepsTheStore)
{
    const std::string dir = ::testing::TempDir() + "longshot-headless";
    std::filesystem::remove_all(dir);
    const std::string scene = std::string(LONGSHOT_TEST_DATA) + "/mission.json";
    const std::string common = "--headless --scene-file " + scene + " --data-dir " + dir;

    ProcessResult first = runGame(common);
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(
        first.out.find(
            "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=0 kills=0 coins=100 lives=5"),
        std::string::npos)
        << first.out;
    // The store kept the progress: a second run starts from stage 1.
    ProcessResult second = runGame(common + " --frames 10");
    EXPECT_NE(second.out.find("result: NONE detail= stage=1 kills=0 coins=100 lives=5"),
        std::string::npos)
        << second.out;
    std::filesystem::remove_all(dir);
}

TEST(Headless, BadArgumentsAndMissingScenesExitCleanly)
{
    ProcessResult bad = runGame("--frames");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("usage: longshot"), std::string::npos);

    const std::string dir = ::testing::TempDir() + "longshot-missing";
    ProcessResult missing = runGame("--headless --scene 17 --scenes-dir "
        + std::string(LONGSHOT_TEST_DATA) + " --data-dir " + dir);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("scene17.json: cannot open the file"), std::string::npos)
        << missing.out;
    std::filesystem::remove_all(dir);
}

TEST(Headless, ShippedScenesPassTheCheck)
{
    ProcessResult check = runGame("--check-scenes");
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_NE(check.out.find(" 0 failed"), std::string::npos) << check.out;
}

} // namespace

namespace {

// The autoplay player, through the game binary, on the firing range and on the first stage.
TEST(Autoplay, PlaysTheRangeAndTheFirstStageToTheExpectedEnd)
{
    struct Case {
        const char* args;
        const char* result;
    };
    const std::string scenes = LONGSHOT_SCENES_DIR;
    const Case cases[] = {
        {"--scene-file RANGE --autoplay win",
            "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=0 kills=3 coins=1600 lives=5"},
        {"--scene-file RANGE --autoplay idle --seconds 20", "result: NONE detail= stage=0 kills=0"},
        {"--stage 0 --autoplay win",
            "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=0 kills=1 coins=600 lives=5"},
        {"--stage 0 --autoplay miss", "result: FAILED detail=TARGET ESCAPED stage=0 kills=0"},
        {"--stage 0 --autoplay idle", "result: FAILED detail=TARGET ESCAPED stage=0 kills=0"},
    };
    for (const Case& c : cases) {
        const std::string dir = ::testing::TempDir() + "longshot-autoplay";
        std::filesystem::remove_all(dir);
        std::string args = c.args;
        if (const size_t at = args.find("RANGE"); at != std::string::npos)
            args.replace(at, 5, scenes + "/range.json");
        ProcessResult run = runGame("--headless " + args + " --data-dir " + dir);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_NE(run.out.find(c.result), std::string::npos)
            << c.args << "\n"
            << run.out.substr(run.out.size() > 400 ? run.out.size() - 400 : 0);
        if (std::string(c.args) == "--stage 0 --autoplay win") {
            // Progress is kept: the next start finds stage 1 unlocked.
            ProcessResult next = runGame(
                "--headless --scene-file " + scenes + "/sandbox.json --frames 1 --data-dir " + dir);
            EXPECT_NE(next.out.find("stage=1 kills=0 coins=600 lives=5"), std::string::npos)
                << next.out;
        }
        std::filesystem::remove_all(dir);
    }
}

} // namespace
