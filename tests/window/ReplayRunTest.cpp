#include "GameProcess.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string resultLine(const std::string& out)
{
    const size_t at = out.rfind("result: ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// A run in the window goes at the clock's pace, every frame of another length: recorded, it
// plays back headless to the same result and hash, and so it does in a window of another size.
TEST(ReplayRun, AWindowRunPlaysBackHeadless)
{
    const std::string dir = ::testing::TempDir() + "longshot-replay-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/r.txt";
    const ProcessResult recorded
        = runGame("--stage 0 --autoplay win --frames 500 --size 640x360 --data-dir " + dir
            + " --record " + file);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    const std::string line = resultLine(recorded.out);
    EXPECT_EQ(line.rfind("result: ACCOMPLISHED detail=TARGET ELIMINATED stage=0 kills=1", 0), 0u)
        << recorded.out;
    const ProcessResult headless = runGame("--headless --replay " + file + " --data-dir " + dir);
    EXPECT_EQ(headless.exitCode, 0) << headless.out;
    EXPECT_EQ(resultLine(headless.out), line);
    const ProcessResult window = runGame("--replay " + file + " --size 800x480 --data-dir " + dir);
    EXPECT_EQ(window.exitCode, 0) << window.out;
    EXPECT_EQ(resultLine(window.out), line);
    std::filesystem::remove_all(dir);
}

} // namespace
