#include "GameProcess.h"
#include "core/LabelText.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

// Replays through the game binary, as a player's tools would use them.
namespace {

// Every key and value of the store kept in `dir`; "no store" when no run made one there.
std::string storedCampaign(const std::string& dir)
{
    const std::string file = KeyValueStore::fileIn(dir);
    if (!std::filesystem::exists(file))
        return "no store";
    const KeyValueStore store(file);
    const KeyValueStore::Batch all = store.snapshot();
    std::string words;
    for (const KeyValueStore::Batch::Entry& e : all.entries()) {
        words += e.key + "=";
        words += std::holds_alternative<int>(e.value) ? std::to_string(std::get<int>(e.value))
                                                      : std::to_string(std::get<float>(e.value));
        words += " ";
    }
    return words;
}

std::string resultLine(const std::string& out)
{
    const size_t at = out.rfind("result: ");
    return at == std::string::npos ? std::string() : firstLine(out.substr(at));
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every stage the autoplay wins, recorded and played again: the same result line, hash and all.
// The replay runs over the store its run left (coins paid, the next stage selected), which it
// must neither read nor change; the stage's last replay is kept beside it.
class ReplayRun : public ::testing::TestWithParam<std::tuple<int, int>> { };

TEST_P(ReplayRun, EndsAsTheRecordedRun)
{
    const auto& [stage, seed] = GetParam();
    std::string name = "replay-";
    name.append(std::to_string(stage)).append("-").append(std::to_string(seed));
    const std::string dir = storeDir(name);
    std::filesystem::remove_all(dir);
    const std::string file = dir + "/r.txt";
    std::string args = "--headless --stage ";
    args.append(std::to_string(stage))
        .append(" --autoplay win --seed ")
        .append(std::to_string(seed));
    args.append(" --data-dir ").append(dir).append(" --record ").append(file);
    const ProcessResult recorded = runGame(args);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    const std::string campaign = storedCampaign(dir);
    const ProcessResult replayed
        = runGame("--headless --replay " + file + " --data-dir " + dir + " --seed 99");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.out;
    EXPECT_NE(resultLine(recorded.out), "");
    EXPECT_EQ(resultLine(replayed.out), resultLine(recorded.out)) << replayed.out;
    EXPECT_EQ(storedCampaign(dir), campaign);
    EXPECT_EQ(fileText(dir + "/replays/stage" + std::to_string(stage) + ".txt"), fileText(file));
    std::filesystem::remove_all(dir);
}

// Every built stage (one with a scene file; the autoplay wins each), seeds 1 to 5 (fewer in the
// sanitizer tree).
std::vector<std::tuple<int, int>> replayRuns()
{
    std::vector<std::tuple<int, int>> runs;
    for (int stage = 0; stage < LabelText::kStageCount; ++stage) {
        const std::string scene
            = std::string(LONGSHOT_SCENES_DIR) + "/scene" + std::to_string(stage + 2) + ".json";
        if (!std::filesystem::exists(scene))
            continue;
        for (int seed = 1; seed <= std::min(5, LONGSHOT_AUTOPLAY_SEEDS); ++seed)
            runs.emplace_back(stage, seed);
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Stages, ReplayRun, ::testing::ValuesIn(replayRuns()),
    [](const ::testing::TestParamInfo<ReplayRun::ParamType>& info) {
        std::string name = "Stage";
        name.append(std::to_string(std::get<0>(info.param)));
        return name.append("Seed").append(std::to_string(std::get<1>(info.param)));
    });

// What the player had bought and set changes the run: the replay carries it, and plays it
// as well in a data folder that has none of it.
TEST(Replay, CarriesTheStoreItBeganWith)
{
    const std::string dir = storeDir("replay-store");
    const std::string elsewhere = storeDir("replay-store-elsewhere");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(elsewhere);
    std::filesystem::create_directories(dir);
    {
        KeyValueStore store(KeyValueStore::fileIn(dir));
        store.setInt("coins", 250);
        store.setInt("gun", 1);
        store.setInt("gun1", 1);
        store.setInt("stability", 3);
        store.setFloat("scopedLookSensitivity", 2.5f);
    }
    const std::string file = dir + "/r.txt";
    const ProcessResult recorded = runGame("--headless --stage 2 --autoplay win --seed 3 "
                                           "--data-dir "
        + dir + " --record " + file);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    EXPECT_NE(recorded.out.find("coins=750"), std::string::npos) << recorded.out;
    const ProcessResult replayed
        = runGame("--headless --replay " + file + " --data-dir " + elsewhere);
    EXPECT_EQ(resultLine(replayed.out), resultLine(recorded.out)) << replayed.out;
    EXPECT_EQ(storedCampaign(elsewhere), "no store");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(elsewhere);
}

// A replay that cannot be played is refused before anything runs, with one line naming the file
// and its line at fault.
TEST(Replay, RefusesAReplayItCannotPlay)
{
    const std::string dir = storeDir("replay-refused");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/r.txt";
    const ProcessResult recorded
        = runGame("--headless --stage 0 --autoplay win --data-dir " + dir + " --record " + file);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    const std::string good = fileText(file);
    const size_t secondLine = good.find('\n') + 1;
    const size_t lastLine = good.rfind('\n', good.size() - 2) + 1;
    const int lines = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    struct Case {
        const char* name;
        std::string text;
        std::string refusal;
    };
    const Case cases[] = {
        {"unknown version", "longshot-replay 9" + good.substr(secondLine - 1),
            file + ":1: replay format version 9"},
        {"cut short", good.substr(0, lastLine), file + ":" + std::to_string(lines) + ": "},
        {"a stage not in the game",
            std::regex_replace(good, std::regex("\nstage 0\n"), "\nstage 31\n"),
            file + ":3: stage 31"},
        {"a bad line", good.substr(0, lastLine) + "5 finger-up\n" + good.substr(lastLine),
            file + ":" + std::to_string(lines) + ": not a replay line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const ProcessResult run = runGame("--headless --replay " + file + " --data-dir " + dir);
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_EQ(run.out, "longshot: " + firstLine(run.out.substr(10)) + "\n") << run.out;
        EXPECT_EQ(run.out.rfind("longshot: " + c.refusal, 0), 0u) << run.out;
        EXPECT_EQ(run.out.find("result:"), std::string::npos);
    }
    const ProcessResult missing = runGame("--headless --replay " + dir + "/none.txt");
    EXPECT_EQ(missing.exitCode, 2) << missing.out;
    std::filesystem::remove_all(dir);
}

} // namespace
