#include "FuzzInputs.h"

#include "app/GameRegistry.h"
#include "engine/scene/BehaviourRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = fs::path(LONGSHOT_TEST_DATA) / "fuzz";
const fs::path kSeeds = LONGSHOT_FUZZ_SEEDS;

std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The files of a folder, sorted; none when it does not exist. A README says what they are.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && e.path().filename() != "README.md")
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

fs::path scratch(const std::string& what)
{
    std::string name = "longshot-fuzz-test-";
    name += what;
    name += "-";
    name += std::to_string(getpid());
    return fs::temp_directory_path() / name;
}

struct GameClasses {
    GameClasses() { registerAllBehaviours(registry); }
    BehaviourRegistry registry;
};

// Removes the test's folder however the test ends.
struct ScratchDir {
    fs::path path;
    ~ScratchDir() { fs::remove_all(path); }
};

TEST(FuzzInputs, CommandWordsAreTheTextBetweenNulBytes)
{
    const struct {
        std::string bytes;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {std::string("\0", 1), {"", ""}},
        {"--help", {"--help"}},
        {std::string("--stage\0003", 9), {"--stage", "3"}},
        {std::string("a\0\0b\0", 5), {"a", "", "b", ""}},
        {"with space\nand newline", {"with space\nand newline"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandWords(textBytes(c.bytes)), c.words) << c.bytes;
}

// A broken promise is what the fuzzer stops on: each one must be seen, and only then.
TEST(FuzzInputs, CommandLinesAreTakenWithinRangeOrRefusedWithAReason)
{
    const struct {
        std::string words;
        bool accepted;
    } cases[] = {
        {std::string("--stage\00019", 10), true},
        {std::string("--stage\00020", 10), false},
        {std::string("--size\00064x16384", 15), true},
        {std::string("--headless\0--screenshot\0x.png", 29), false},
        {"--nonsense", false},
        {"", true},
        {std::string("\0", 1), false},
    };
    for (const auto& c : cases) {
        const FuzzOutcome outcome = parseCommandLine(textBytes(c.words));
        EXPECT_EQ(outcome.accepted, c.accepted) << c.words;
        EXPECT_EQ(outcome.broken, "") << c.words;
    }
}

// The seeds are where each fuzzer starts: one that the game refuses teaches it nothing past the
// first check. The one seed meant to be refused says so in its name.
TEST(FuzzInputs, CommandLineSeedsAreTaken)
{
    const std::vector<fs::path> seeds = filesIn(kSeeds / "command_line");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        const FuzzOutcome outcome = parseCommandLine(fileBytes(seed));
        EXPECT_EQ(outcome.accepted, seed.filename() != "refused") << seed;
        EXPECT_EQ(outcome.broken, "") << seed;
    }
}

TEST(FuzzInputs, StoreSeedsOpenInPlaceAndDamageIsMovedAsideWhole)
{
    const ScratchDir dataDir {scratch("store")};
    const std::vector<fs::path> seeds = filesIn(kSeeds / "store");
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        const FuzzOutcome outcome = openStoreFile(fileBytes(seed), dataDir.path);
        EXPECT_TRUE(outcome.accepted) << seed;
        EXPECT_EQ(outcome.broken, "") << seed;
    }
    // A store's header over bytes that are no database at all.
    std::vector<uint8_t> damaged = fileBytes(seeds.front());
    std::fill(damaged.begin() + 100, damaged.end(), uint8_t {0xA5});
    const FuzzOutcome outcome = openStoreFile(damaged, dataDir.path);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.broken, "");
}

TEST(FuzzInputs, ShippedTemplateIsTakenAmongTheOthersAndJunkRefused)
{
    GameClasses classes;
    const TemplateFolder folder(LONGSHOT_SCENES_DIR, scratch("template"));
    const std::vector<uint8_t> car
        = fileBytes(fs::path(LONGSHOT_SCENES_DIR) / "templates/car.json");
    EXPECT_TRUE(folder.load(car, classes.registry).accepted);
    const FuzzOutcome junk = folder.load(textBytes("{\"name\": "), classes.registry);
    EXPECT_FALSE(junk.accepted);
    EXPECT_EQ(junk.broken, "");
}

// Every input a fuzzer found a crash with, run through its target's steps once the crash was
// fixed: refused (or, for a store, opened or moved aside), never a crash.
TEST(FuzzInputs, FoundCrashesNoLongerCrash)
{
    GameClasses classes;
    const ScratchDir dataDir {scratch("store-regressions")};
    const TemplateFolder templates(LONGSHOT_SCENES_DIR, scratch("template-regressions"));
    const struct {
        const char* target;
        std::function<FuzzOutcome(FuzzBytes)> run;
        bool refused;
    } targets[] = {
        {"command_line", parseCommandLine, true},
        {"scene",
            [&](FuzzBytes b) { return loadSceneText(b, classes.registry, LONGSHOT_SCENES_DIR); },
            true},
        {"template", [&](FuzzBytes b) { return templates.load(b, classes.registry); }, true},
        {"store", [&](FuzzBytes b) { return openStoreFile(b, dataDir.path); }, false},
    };
    for (const auto& t : targets)
        for (const fs::path& file : filesIn(kRegressions / t.target)) {
            const FuzzOutcome outcome = t.run(fileBytes(file));
            if (t.refused) {
                EXPECT_FALSE(outcome.accepted) << file;
            }
            EXPECT_EQ(outcome.broken, "") << file;
        }
}

} // namespace
