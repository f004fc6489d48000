/*
 * Checks the longshot command line at two levels. The CommandLine tests call the parser in-process
 * and compare the fields, the error text and the usage it gives. The Headless and Autoplay tests
 * start the game through runGame and judge its exit code, its printed output and, where progress
 * matters, the campaign keys left in the data folder, read back by storedCampaign. Tests that
 * depend on a fresh store empty their folder before the run, because the game carries progress
 * from one run to the next through it. The autoplay table is expanded by autoplayRuns into one
 * parameterised test for each pairing of entry and seed.
 */
#include "app/CommandLine.h"
#include "GameProcess.h"
#include "core/SaveKeys.h"
#include "engine/store/KeyValueStore.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Calls the parser the way main would: a program name goes in front, since the first element of an
// argument array is not an option. The vector is taken by value, so the insertion leaves the
// caller's table alone. Unlike main's array, this one has no null pointer after the last argument,
// so the parser has to go by the count.
std::optional<CommandLine> parse(std::vector<const char*> args, std::string& error)
{
    args.insert(args.begin(), "longshot");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), error);
}

// The options are spread over three command lines because some exclude each other: --stage,
// --scene and --scene-file may not meet, nor may --frames and --seconds. Each line takes one of
// each group at most.
TEST(CommandLine, ReadsEveryOption)
{
    std::string error;
    auto c = parse({"--headless", "--stage", "3", "--frames", "120", "--seed", "42", "--data-dir",
                       "/tmp/x", "--scenes-dir", "s"},
        error);
    // An ASSERT, not an EXPECT: the lines below dereference the optional, which is undefined when
    // the parser has refused the arguments.
    ASSERT_TRUE(c) << error;
    EXPECT_TRUE(c->headless);
    EXPECT_EQ(c->stage, 3);
    EXPECT_EQ(c->frames, 120);
    EXPECT_EQ(c->seed, 42u);
    EXPECT_EQ(c->dataDir, "/tmp/x");
    EXPECT_EQ(c->scenesDir, "s");
    c = parse({"--scene", "2", "--screenshot", "out.png", "--frames", "3", "--stats", "--size",
                  "800x480", "--fullscreen"},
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

// Each option alone against the defaults: a value that lands in the wrong field, or changes
// another, shows as a difference.
TEST(CommandLine, EachOptionSetsItsOwnFieldOnly)
{
    // The function pointer makes on a default CommandLine the change that the arguments should
    // make. A lambda converts to it only while it captures nothing, so values are written inside
    // the lambda.
    struct Case {
        std::vector<const char*> args;
        void (*expect)(CommandLine&);
    };
    // Limits are tried from the inside here: stages 0 and 19, the size 64x16384, the scales 0.25
    // and 1, and the seed 18446744073709551615, which is 2^64 - 1, the largest an unsigned 64-bit
    // number holds. The values just outside stand in the test of refusals.
    const Case cases[] = {
        {{}, [](CommandLine&) {}},
        {{"--headless"}, [](CommandLine& c) { c.headless = true; }},
        {{"--scene", "0"}, [](CommandLine& c) { c.scene = 0; }},
        {{"--stage", "0"}, [](CommandLine& c) { c.stage = 0; }},
        {{"--stage", "19"}, [](CommandLine& c) { c.stage = 19; }},
        {{"--scene-file", "a.json"}, [](CommandLine& c) { c.sceneFile = "a.json"; }},
        {{"--seconds", "0"}, [](CommandLine& c) { c.seconds = 0; }},
        {{"--seconds", "1e1"}, [](CommandLine& c) { c.seconds = 10; }},
        {{"--frames", "0"}, [](CommandLine& c) { c.frames = 0; }},
        {{"--seed", "0"}, [](CommandLine& c) { c.seed = 0; }},
        {{"--seed", "18446744073709551615"},
            [](CommandLine& c) { c.seed = 18446744073709551615u; }},
        {{"--data-dir", "d"}, [](CommandLine& c) { c.dataDir = "d"; }},
        {{"--scenes-dir", "s"}, [](CommandLine& c) { c.scenesDir = "s"; }},
        {{"--autoplay", "win"}, [](CommandLine& c) { c.autoplay = "win"; }},
        {{"--autoplay", "miss"}, [](CommandLine& c) { c.autoplay = "miss"; }},
        {{"--autoplay", "idle"}, [](CommandLine& c) { c.autoplay = "idle"; }},
        {{"--autoplay", "random"}, [](CommandLine& c) { c.autoplay = "random"; }},
        {{"--progress"}, [](CommandLine& c) { c.progress = true; }},
        {{"--screenshot", "a.png", "--frames", "0"},
            [](CommandLine& c) { c.screenshot = "a.png", c.frames = 0; }},
        {{"--screenshot", "a.png", "--seconds", "2"},
            [](CommandLine& c) { c.screenshot = "a.png", c.seconds = 2; }},
        {{"--stats"}, [](CommandLine& c) { c.stats = true; }},
        {{"--stats", "--headless"}, [](CommandLine& c) { c.stats = c.headless = true; }},
        {{"--size", "64x16384"}, [](CommandLine& c) { c.width = 64, c.height = 16384; }},
        {{"--fullscreen"}, [](CommandLine& c) { c.fullscreen = true; }},
        {{"--render-scale", "0.25"}, [](CommandLine& c) { c.renderScale = 0.25; }},
        {{"--render-scale", "1"}, [](CommandLine& c) { c.renderScale = 1; }},
        {{"--check-scenes"}, [](CommandLine& c) { c.checkScenes = true; }},
        {{"--verbose"}, [](CommandLine& c) { c.verbose = true; }},
        {{"--help"}, [](CommandLine& c) { c.help = true; }},
        {{"-h"}, [](CommandLine& c) { c.help = true; }},
        {{"--version"}, [](CommandLine& c) { c.version = true; }},
        {{"--replay", "r.txt"}, [](CommandLine& c) { c.replay = "r.txt"; }},
        {{"--stage", "2", "--record", "r.txt"},
            [](CommandLine& c) { c.stage = 2, c.record = "r.txt"; }},
        // Outside the one-of groups, the last of a repeated option counts.
        {{"--seed", "5", "--seed", "6"}, [](CommandLine& c) { c.seed = 6; }},
        {{"--size", "800x600", "--size", "640x480"},
            [](CommandLine& c) { c.width = 640, c.height = 480; }},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<CommandLine> parsed = parse(c.args, error);
        // The first case has no arguments at all, so args[0] may only be read after the check for
        // an empty vector.
        ASSERT_TRUE(parsed) << (c.args.empty() ? "" : c.args[0]) << ": " << error;
        // Starts from the defaults, so the comparison of whole objects also covers the fields that
        // the case doesn't mention. A field added to CommandLine is watched only if its operator==
        // compares it.
        CommandLine expected;
        c.expect(expected);
        EXPECT_EQ(*parsed, expected) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(CommandLine, RefusesBadArgumentsWithTheReason)
{
    // Shared by three cases that break the same rule with different options and in both orders:
    // the message is the same whichever option came first.
    const char* const kReplayAlone = "--replay plays the recorded stage and input: drop --scene, "
                                     "--stage, --scene-file and --autoplay";
    // The error is a std::string because the loops below build some texts at run time. The
    // arguments are bare pointers, so what they point to has to live until the last loop has run.
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    // Not const, since the loops below add to it. Neighbouring numbers separate two kinds of
    // refusal: 2147483647 still fits an int and fails the range of stages, while 2147483648 does
    // not fit and is reported as no valid number. In the same way 63 and 16385 lie one outside the
    // limits of --size.
    std::vector<Case> cases = {
        {{"--fly"}, "unknown argument \"--fly\""},
        {{"-x"}, "unknown argument \"-x\""},
        {{"scene"}, "unknown argument \"scene\""},
        {{"--scene", "x"}, "--scene: \"x\" is not a valid number"},
        {{"--scene", "-1"}, "--scene: \"-1\" is not a valid number"},
        {{"--scene", "1.5"}, "--scene: \"1.5\" is not a valid number"},
        {{"--scene", "99999999999"}, "--scene: \"99999999999\" is not a valid number"},
        {{"--stage", "-1"}, "--stage: \"-1\" is not between 0 and 19"},
        {{"--stage", "20"}, "--stage: \"20\" is not between 0 and 19"},
        {{"--stage", "2147483647"}, "--stage: \"2147483647\" is not between 0 and 19"},
        {{"--stage", "2147483648"}, "--stage: \"2147483648\" is not a valid number"},
        {{"--stage", ""}, "--stage: \"\" is not a valid number"},
        {{"--seconds", "nan"}, "--seconds: \"nan\" is not a valid number"},
        {{"--seconds", "inf"}, "--seconds: \"inf\" is not a valid number"},
        {{"--seconds", "-0.5"}, "--seconds: \"-0.5\" is not a valid number"},
        {{"--seconds", "2s"}, "--seconds: \"2s\" is not a valid number"},
        {{"--frames", "12abc"}, "--frames: \"12abc\" is not a valid number"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a valid number"},
        {{"--seed", "-3"}, "--seed: \"-3\" is not a valid number"},
        {{"--seed", "18446744073709551616"},
            "--seed: \"18446744073709551616\" is not a valid number"},
        {{"--autoplay", "fly"}, "--autoplay takes win, miss, idle or random"},
        {{"--autoplay", "Win"}, "--autoplay takes win, miss, idle or random"},
        {{"--size", "800"}, "--size: \"800\" is not a size like 1280x720"},
        {{"--size", "800x"}, "--size: \"800x\" is not a size like 1280x720"},
        {{"--size", "x600"}, "--size: \"x600\" is not a size like 1280x720"},
        {{"--size", "800x600x2"}, "--size: \"800x600x2\" is not a size like 1280x720"},
        {{"--size", "10x10"}, "--size: \"10x10\" is not a size like 1280x720"},
        {{"--size", "63x600"}, "--size: \"63x600\" is not a size like 1280x720"},
        {{"--size", "800x16385"}, "--size: \"800x16385\" is not a size like 1280x720"},
        {{"--render-scale", "0.2"}, "--render-scale: \"0.2\" is not between 0.25 and 1"},
        {{"--render-scale", "1.5"}, "--render-scale: \"1.5\" is not between 0.25 and 1"},
        {{"--render-scale", "nan"}, "--render-scale: \"nan\" is not a valid number"},
        {{"--stage", "2", "--scene", "3"}, "choose one of --scene, --stage and --scene-file"},
        {{"--scene-file", "a", "--stage", "1"}, "choose one of --scene, --stage and --scene-file"},
        {{"--scene", "1", "--scene", "1"}, "choose one of --scene, --stage and --scene-file"},
        {{"--seconds", "1", "--frames", "2"}, "choose one of --seconds and --frames"},
        {{"--frames", "1", "--frames", "2"}, "choose one of --seconds and --frames"},
        {{"--headless", "--screenshot", "a.png"},
            "--screenshot needs the window (drop --headless)"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames or --seconds"},
        {{"--screenshot", "a.png", "--stage", "1"}, "--screenshot needs --frames or --seconds"},
        {{"--record", "r.txt"}, "--record needs --stage"},
        {{"--scene-file", "a", "--record", "r.txt"}, "--record needs --stage"},
        {{"--replay", "r.txt", "--stage", "1"}, kReplayAlone},
        {{"--scene", "3", "--replay", "r.txt"}, kReplayAlone},
        {{"--replay", "r.txt", "--autoplay", "win"}, kReplayAlone},
        // The first fault met is the one reported.
        {{"--scene", "x", "--fly"}, "--scene: \"x\" is not a valid number"},
        {{"--scene", "1", "--stage", "2", "--seconds", "1", "--frames", "2"},
            "choose one of --scene, --stage and --scene-file"},
    };
    // The option stands last, behind --headless, so nothing is left to be its value. With the
    // option alone the same fault would show, but the leading flag also proves that the arguments
    // before it don't serve as one.
    for (const char* name : {"--scene", "--stage", "--scene-file", "--seconds", "--frames",
             "--seed", "--data-dir", "--scenes-dir", "--autoplay", "--screenshot", "--size",
             "--render-scale", "--replay", "--record"})
        cases.push_back({{"--headless", name}, std::string(name) + " needs a value"});
    // An empty name would stand for the default without a word.
    for (const char* name : {"--scene-file", "--data-dir", "--scenes-dir", "--screenshot",
             "--autoplay", "--replay", "--record"})
        cases.push_back({{name, ""}, std::string(name) + " needs a value that is not empty"});
    // Every number is read the one strict way: whole, decimal, no sign '+', no spaces.
    static const std::string kMalformed[] = {" 1", "1 ", "0x10", "+1", "1,5", "0b1", "\t2"};
    // Six options times seven texts gives 42 cases. For --stage and --render-scale this also shows
    // that the text is judged as a number before its range is looked at: \"0x10\" is malformed,
    // not out of range.
    for (const char* name :
        {"--scene", "--stage", "--seconds", "--frames", "--seed", "--render-scale"})
        for (const std::string& text : kMalformed) {
            // Built with append from the option and the text, for example: --seed: \"+1\" is not a
            // valid number.
            std::string reason(name);
            reason.append(": \"").append(text).append("\" is not a valid number");
            // The pointer from c_str() stays good because text is a reference into the static
            // array. A copy made in the loop would be destroyed at the end of its pass and leave
            // the case pointing at freed memory.
            cases.push_back({{name, text.c_str()}, reason});
        }
    // --size has its own message, so its malformed values can't join the loop above and are added
    // by hand.
    cases.push_back({{"--size", " 800x600"}, "--size: \" 800x600\" is not a size like 1280x720"});
    // The letter that separates width from height is also the one in a hexadecimal prefix, so this
    // text must not be split into a width and a height by either reading.
    cases.push_back({{"--size", "0x10x600"}, "--size: \"0x10x600\" is not a size like 1280x720"});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.args[0];
        // The whole text is compared, not a part of it, so a changed word in a message has to be
        // changed here too. The error string is new for each case and can't hold the reason of the
        // one before.
        EXPECT_EQ(error, c.error) << c.args[0];
    }
}

// The usage is what a player reads, the README what a player reads first: one option
// documented in one place only is a fault.
TEST(CommandLine, TheUsageAndTheReadmeNameTheSameOptions)
{
    // Collects names into a set, so an option mentioned several times counts once and order
    // doesn't matter. The pattern wants a lower-case letter after the two dashes: a ruled line of
    // dashes gives no name, and neither does -h. Hyphens inside belong to the name, so
    // --scene-file is not read as --scene.
    auto optionsIn = [](const std::string& text) {
        std::set<std::string> names;
        const std::regex option("--[a-z][a-z-]*");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
             it != std::sregex_iterator(); ++it)
            names.insert(it->str());
        return names;
    };
    std::ifstream readme(LONGSHOT_README);
    ASSERT_TRUE(readme) << LONGSHOT_README;
    // Reads the file to its end through stream iterators; the empty braces stand for the
    // end-of-stream iterator.
    const std::string text {std::istreambuf_iterator<char>(readme), {}};
    const size_t section = text.find("## Command line");
    ASSERT_NE(section, std::string::npos);
    // The first fence after the heading must be a bare one with the newline right behind it. Were
    // a language name put there, this search would pass over it and stop at the closing fence
    // instead.
    const size_t open = text.find("```\n", section);
    // Starts four characters on, past three backticks and a newline; otherwise the opening fence
    // would be found again and the block would be empty.
    const size_t close = text.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    const std::string block = text.substr(open, close - open);
    // Equality of the sets catches a gap on either side: an option known only to the usage and one
    // known only to the README both fail.
    EXPECT_EQ(optionsIn(block), optionsIn(CommandLine::usage()));
}

// The order of this array is the order of the words in storedCampaign, and the expected texts of
// the tests are written in it. A key added here shows up in the result for each store that has it.
constexpr SaveKeys::IntKey kCampaignKeys[]
    = {SaveKeys::kCoins, SaveKeys::kCurrentStage, SaveKeys::kLevelCleared, SaveKeys::kLives};

// The campaign's keys in the store kept in `dir`, as "key=value" words; "no store" when no run
// made one there.
std::string storedCampaign(const std::string& dir)
{
    const std::string file = KeyValueStore::fileIn(dir);
    // Asked before the store is opened, to tell two outcomes apart: no file at all gives \"no
    // store\", a file without campaign keys gives an empty string.
    if (!std::filesystem::exists(file))
        return "no store";
    const KeyValueStore store(file);
    std::string words;
    // A key that isn't stored is left out rather than shown with the fallback 0, so the text tells
    // an unset key from one set to zero. With coins, currentStage and lives stored, the result
    // reads \"coins=600 currentStage=2 lives=5\", and the missing levelCleared is visible as
    // missing.
    for (const SaveKeys::IntKey& key : kCampaignKeys)
        if (store.hasKey(key.name))
            words += (words.empty() ? "" : " ") + std::string(key.name) + "="
                + std::to_string(store.getInt(key.name, 0));
    return words;
}

// Two runs share one data folder, which must not be emptied between them. The first plays the
// scene to its end, the second only shows from which stage and with how many coins the game
// starts.
TEST(Headless, AMissionRunsToItsResultAndKeepsTheStore)
{
    const std::string dir = storeDir("headless");
    // A test run that was broken off may have left the folder behind. Removing a path that doesn't
    // exist is no error, so this works the first time as well.
    std::filesystem::remove_all(dir);
    const std::string scene = std::string(LONGSHOT_TEST_DATA) + "/mission.json";
    const std::string common = "--headless --scene-file " + scene + " --data-dir " + dir;

    // No --frames here, so the scene has to reach its own result.
    ProcessResult first = runGame(common);
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(
        first.out.find(
            "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=0 kills=0 coins=100 lives=5"),
        std::string::npos)
        << first.out;
    // The store kept the progress: a second run starts from stage 1.
    ProcessResult second = runGame(common + " --frames 10");
    // Ten frames are too few for the scene to finish, hence NONE and an empty detail; the stage
    // and the coins come from the store.
    EXPECT_NE(second.out.find("result: NONE detail= stage=1 kills=0 coins=100 lives=5"),
        std::string::npos)
        << second.out;
    std::filesystem::remove_all(dir);
}

// --stats adds its line after the result, which stays as it is without it.
TEST(Headless, StatsFollowTheResultAndLeaveItAlone)
{
    const std::string dir = storeDir("stats");
    std::filesystem::remove_all(dir);
    const std::string common = "--headless --scene-file " + std::string(LONGSHOT_TEST_DATA)
        + "/mission.json --frames 10 --data-dir " + dir;
    // Cuts out the text from \"result: \" up to, but without, the end of its line, and gives an
    // empty string when there is none. Without a newline the length is huge, and substr then stops
    // at the end of the output.
    auto resultLine = [](const std::string& out) {
        const size_t at = out.find("result: ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };

    const ProcessResult plain = runGame(common);
    // Both runs must begin with the same fresh store, or a difference in their result lines could
    // come from saved progress instead of from --stats.
    std::filesystem::remove_all(dir);
    const ProcessResult withStats = runGame(common + " --stats");
    EXPECT_EQ(withStats.exitCode, 0) << withStats.out;
    // Without this check two runs that printed no result at all would compare as equal empty
    // strings and pass the next line.
    EXPECT_NE(resultLine(plain.out), "") << plain.out;
    EXPECT_EQ(resultLine(withStats.out), resultLine(plain.out));
    EXPECT_EQ(plain.out.find("stats:"), std::string::npos) << plain.out;
    // Two raw strings joined into one pattern. The newlines at both ends demand a line of its own,
    // and frames=10 has to agree with the --frames 10 of the command.
    const std::regex stats(R"(\nstats: frames=10 logic median=[0-9.]+ p95=[0-9.]+ max=[0-9.]+ ms )"
                           R"(physics median=[0-9.]+ p95=[0-9.]+ max=[0-9.]+ ms\n)");
    EXPECT_TRUE(std::regex_search(withStats.out, stats)) << withStats.out;
    std::filesystem::remove_all(dir);
}

// --progress is a sign of life each second of game time, with the memory in use; over a long
// run of a scene that only waits, what is allocated stays where it was after the first seconds:
// every frame's figures kept for --stats, without it, grew by 16 bytes a frame.
TEST(Headless, ProgressLinesShowMemoryThatStaysFlat)
{
    const std::string dir = storeDir("progress");
    std::filesystem::remove_all(dir);
    const ProcessResult run = runGame("--headless --scene-file " + std::string(LONGSHOT_TEST_DATA)
        + "/mission.json --frames 20000 --progress --data-dir " + dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Three groups are captured: the frame, the second and the heap in KiB. The scene number may
    // be negative, and the resident memory is only required to be there, since it isn't captured
    // or compared.
    const std::regex line(
        R"(progress: frame=(\d+) seconds=(\d+) scene=-?\d+ rss_kb=\d+ heap_kb=(\d+)\n)");
    std::vector<long> heapKb;
    // Counts the progress lines met so far, not the frames of the game.
    long frames = 0;
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), line);
         it != std::sregex_iterator(); ++it) {
        // Line n, counted from 0, must report frame 60n and second n: the third one reads
        // frame=120 seconds=2. A skipped, repeated or late line breaks the sequence from there on.
        EXPECT_EQ(std::stol((*it)[1].str()), 60 * frames) << it->str();
        EXPECT_EQ(std::stol((*it)[2].str()), frames) << it->str();
        heapKb.push_back(std::stol((*it)[3].str()));
        ++frames;
    }
    // 20000 / 60 is 333 in whole numbers, and the line at frame 0 makes it 334. It is an ASSERT
    // because the check below reads heapKb[10] and back(), which need that many entries. From
    // frame 600 to the last line at frame 19980, a growth of 16 bytes a frame would come to 310080
    // bytes, about 303 KiB, far over the limit of 64.
    ASSERT_EQ(frames, 20000 / 60 + 1) << run.out.substr(0, 2000);
    // Past the first ten seconds (the scene's first allocations); the allocator's own pages
    // come and go by a few kilobytes.
    EXPECT_LT(heapKb.back() - heapKb[10], 64) << heapKb[10] << " KiB then " << heapKb.back();
}

// The two exit codes mean different things: 2 for arguments that are refused, here --frames
// without its value, and 1 for a command line in order whose scene can't be opened.
TEST(Headless, BadArgumentsAndMissingScenesExitCleanly)
{
    ProcessResult bad = runGame("--frames");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("usage: longshot"), std::string::npos);

    const std::string dir = storeDir("missing");
    // Rests on the test data having no scene17.json; adding a file of that name there would break
    // the check.
    ProcessResult missing = runGame("--headless --scene 17 --scenes-dir "
        + std::string(LONGSHOT_TEST_DATA) + " --data-dir " + dir);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("scene17.json: cannot open the file"), std::string::npos)
        << missing.out;
    std::filesystem::remove_all(dir);
}

TEST(Headless, VersionNamesTheVersionAndTheCommit)
{
    const ProcessResult run = runGame("--version");
    EXPECT_EQ(run.exitCode, 0);
    std::string line("longshot ");
    // The version becomes part of a pattern, so its dots are escaped: 1.2 turns into 1\.2 and no
    // longer matches 1x2. In the replacement text the backslash is an ordinary character, as only
    // the dollar sign is special there.
    line += std::regex_replace(std::string(LONGSHOT_VERSION), std::regex(R"(\.)"), R"(\.)");
    // Accepts what git describe prints: at least seven hexadecimal digits, optionally behind a tag
    // and a count, and optionally ending in -dirty. So abc1234 and v1.0-3-gabc1234-dirty both fit,
    // as does the word unknown.
    line += R"( \(commit (([A-Za-z0-9._-]+-g)?[0-9a-f]{7,}(-dirty)?|unknown)\)\n)";
    // regex_match has to cover the whole output, so a further line printed before or after the
    // version fails the test.
    EXPECT_TRUE(std::regex_match(run.out, std::regex(line))) << run.out;
}

// Every option of the table once in the synopsis and once at the start of its own line.
TEST(Headless, HelpListsEveryOptionOnce)
{
    const ProcessResult run = runGame("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, CommandLine::usage());
    // The first blank line divides the synopsis from the list of options. The position is that of
    // the first newline, so the list keeps both, and even its first row has a newline in front for
    // the row pattern below.
    const size_t listStart = run.out.find("\n\n");
    ASSERT_NE(listStart, std::string::npos) << run.out;
    const std::string synopsis = run.out.substr(0, listStart);
    const std::string list = run.out.substr(listStart);
    // Counts the matches by walking the regex iterators; the default-made iterator is the end of
    // the sequence.
    auto count = [](const std::string& text, const std::string& pattern) {
        const std::regex re(pattern);
        return std::distance(
            std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator());
    };
    for (const std::string& name : CommandLine::optionNames()) {
        SCOPED_TRACE(name);
        // Appended rather than "literal" + name: GCC 12 warns falsely of overlapping copies.
        std::string entry(R"((\[|\| ))");
        // In the synopsis a name follows an opening bracket or a bar and is followed by a closing
        // bracket or a space. That last character keeps --scene from being counted inside
        // --scene-file.
        entry.append(name).append(R"([\] ])");
        std::string row("\n  ");
        // In the list a name stands two spaces in from the start of a line. The space or comma
        // behind it again ends the name, so a longer option with the same beginning doesn't count,
        // and neither does a mention inside a description.
        row.append(name).append("[ ,]");
        EXPECT_EQ(count(synopsis, entry), 1) << synopsis;
        EXPECT_EQ(count(list, row), 1) << list;
    }
}

// A stage is checked before anything is stored: a refused stage leaves no selection behind
// that the menu would open next time.
TEST(Headless, AStageThatCannotBePlayedIsRefusedAndNothingIsStored)
{
    const std::string noScenes = storeDir("no-scenes");
    const std::string broken = storeDir("broken-scenes");
    std::filesystem::create_directories(noScenes);
    std::filesystem::create_directories(broken);
    // The temporary stream closes at the end of this statement, so the unfinished JSON is on disk
    // before the game is started.
    std::ofstream(broken + "/scene3.json") << "{";
    // firstLine is matched as a beginning only, and stored is compared with the text from
    // storedCampaign, in which \"no store\" and an empty string are different outcomes.
    struct Case {
        std::string args;
        int exitCode;
        std::string firstLine;
        const char* stored;
    };
    // The messages show that --stage 1 plays scene3.json, so that is the file that is absent in
    // one folder and broken in the other. The cases with exit 2 leave no store file; the broken
    // scene, with exit 1, leaves a store that holds none of the campaign's keys.
    const Case cases[] = {
        {"--stage 1 --scenes-dir " + noScenes, 2,
            "longshot: --stage 1: no scene file " + noScenes + "/scene3.json", "no store"},
        {"--stage 20", 2, "longshot: --stage: \"20\" is not between 0 and 19", "no store"},
        {"--stage 25", 2, "longshot: --stage: \"25\" is not between 0 and 19", "no store"},
        {"--stage 2147483647", 2, "longshot: --stage: \"2147483647\" is not between 0 and 19",
            "no store"},
        {"--stage -1", 2, "longshot: --stage: \"-1\" is not between 0 and 19", "no store"},
        {"--stage x", 2, "longshot: --stage: \"x\" is not a valid number", "no store"},
        // A scene file that does not load is the file's fault, not the argument's.
        {"--stage 1 --scenes-dir " + broken, 1, "longshot: " + broken + "/scene3.json", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.args);
        // The index gives each case its own folder, so a store made by one can't be mistaken for
        // that of another.
        const std::string dir = storeDir("stage-" + std::to_string(i));
        std::filesystem::remove_all(dir);
        const ProcessResult run = runGame("--headless " + c.args + " --data-dir " + dir);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        // Only the beginning is compared, because after the path of the broken scene comes the
        // loader's own reason, which this test leaves open.
        EXPECT_TRUE(firstLine(run.out).starts_with(c.firstLine)) << run.out;
        EXPECT_EQ(storedCampaign(dir), c.stored);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::remove_all(noScenes);
    std::filesystem::remove_all(broken);

    // A stage that plays is stored as the menu would store it.
    const std::string dir = storeDir("stage-played");
    std::filesystem::remove_all(dir);
    // One frame is enough: the selection is already stored when a stage starts. Only currentStage
    // is expected, so coins, lives and levelCleared are not written by merely starting.
    const ProcessResult played = runGame("--headless --stage 0 --frames 1 --data-dir " + dir);
    EXPECT_EQ(played.exitCode, 0) << played.out;
    EXPECT_EQ(storedCampaign(dir), "currentStage=0");
    std::filesystem::remove_all(dir);
}

// The firing range is practice: a win there shows what it would have paid and stores nothing.
TEST(Headless, TheRangeLeavesTheCampaignAsItWas)
{
    const std::string dir = storeDir("range");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner block ends this store object before the file is read back and before the game
        // opens it, so two holders of the file don't overlap.
        KeyValueStore store(KeyValueStore::fileIn(dir));
        // The key names are spelled out here, while storedCampaign reads them through SaveKeys.
        // The check of the full text further down therefore also fails if a constant is renamed
        // and old saves would no longer be found.
        store.setInt("coins", 250);
        store.setInt("currentStage", 3);
        store.setInt("levelCleared", 3);
        store.setInt("lives", 2);
    }
    const std::string before = storedCampaign(dir);
    const ProcessResult run = runGame("--headless --scene-file " + std::string(LONGSHOT_SCENES_DIR)
        + "/range.json --autoplay win --data-dir " + dir);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Three kills leave the coins at the 250 put in above, and the stage shown is the stored one.
    // The hash is left open, as only the text up to it is searched for.
    EXPECT_NE(run.out.find("result: ACCOMPLISHED detail=TARGET ELIMINATED (PRACTICE) stage=3 "
                           "kills=3 coins=250 lives=2 hash="),
        std::string::npos)
        << run.out;
    EXPECT_EQ(storedCampaign(dir), before);
    // Pins the starting state itself: without it, a store that had not been written would give
    // \"no store\" before and after, and the comparison above would pass.
    EXPECT_EQ(before, "coins=250 currentStage=3 levelCleared=3 lives=2");
    std::filesystem::remove_all(dir);
}

// A post nobody observes is part of a normal run (stage 0's shot has no camera to tell): its
// line is for chasing a fault, printed only with --verbose.
TEST(Headless, DebugLinesOnlyWithVerbose)
{
    struct Case {
        const char* flag;
        bool printed;
    };
    // The flag is appended right behind the folder's name, so it brings its own leading space.
    const Case cases[] = {{"", false}, {" --verbose", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        const std::string dir = storeDir("verbose");
        std::filesystem::remove_all(dir);
        const ProcessResult run
            = runGame("--headless --stage 0 --autoplay win --data-dir " + dir + c.flag);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        // Compares two truth values, so one line checks both directions: the message has to be
        // absent in the plain run and present in the verbose one.
        EXPECT_EQ(run.out.find("Notify list not found in PostNotification: ") != std::string::npos,
            c.printed)
            << run.out;
        std::filesystem::remove_all(dir);
    }
}

TEST(Headless, ShippedScenesPassTheCheck)
{
    // No --scenes-dir is given, so this checks the folder that the game uses by default.
    ProcessResult check = runGame("--check-scenes");
    EXPECT_EQ(check.exitCode, 0) << check.out;
    // The space in front matters: without it \"10 failed\" would contain the text as well.
    EXPECT_NE(check.out.find(" 0 failed"), std::string::npos) << check.out;
}

// A folder of scene files of this test process for the check, gone with it.
struct CheckFolder {
    // Set before the constructor's body runs, which needs it. Both tests that use the struct get
    // the same name from storeDir, so an object should stay a local of its test: when one is
    // destroyed, the folder goes for whoever else uses it.
    std::string dir = storeDir("check");
    // create_directories makes the parents too, so the folder itself comes into being along with
    // its templates.
    CheckFolder() { std::filesystem::create_directories(dir + "/templates"); }
    ~CheckFolder() { std::filesystem::remove_all(dir); }
    // Replaces a file of the same name. The subfolder in the name has to exist already; only
    // templates does.
    void write(const std::string& file, const std::string& text) const
    {
        std::ofstream(dir + "/" + file) << text;
    }
};

// Every file gets its line, the bad ones with the file checked and the file at fault; one that
// once brought the whole check down (a template that holds itself) is one more FAIL line.
TEST(Headless, TheCheckReportsEveryFileAndFailsOnAnyBadOne)
{
    // The files are named so that the order of the report can be written down: a_, b_ and c_ for
    // the scenes, then the templates loopy and plain. The loopy template has a child that asks for
    // loopy again.
    const CheckFolder folder;
    folder.write("a_good.json", R"({"name": "Good", "objects": [{"name": "A"}]})");
    folder.write("b_broken.json", R"({"name": "Broken", "objects": [{"name": "A", "colour": 1}]})");
    folder.write("c_loopy.json", R"({"objects": [{"template": "loopy", "name": "L"}]})");
    folder.write("templates/loopy.json",
        R"({"name": "Loopy", "children": [{"name": "Inner", "template": "loopy"}]})");
    folder.write("templates/plain.json", R"({"name": "Plain"})");
    const std::string& d = folder.dir;
    const ProcessResult run = runGame("--check-scenes --scenes-dir " + d);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // Here the path begins with L, the name of the scene's object that asked for the template.
    // When the template is checked by itself, further down, the path begins with its own name,
    // Loopy.
    const std::string cycle = d
        + "/templates/loopy.json: /L/Inner: template: templates include each other: loopy -> loopy";
    // The whole output is compared, so order, wording and tally are all fixed. The three failures
    // are b_broken, c_loopy and the loopy template: the cycle is reported once for the scene that
    // uses it and once for its own file.
    EXPECT_EQ(run.out,
        "ok   " + d + "/a_good.json\n" + "FAIL " + d + "/b_broken.json: " + d
            + "/b_broken.json: /A: colour: unknown key\n" + "FAIL " + d + "/c_loopy.json: " + cycle
            + " (template \"loopy\" asked for by " + d + "/c_loopy.json: /L)\n" + "FAIL " + d
            + "/templates/loopy.json: " + d
            + "/templates/loopy.json: /Loopy/Inner: template: templates include each other: loopy "
              "-> loopy (template \"loopy\" asked for by --check-scenes: /)\n"
            + "ok   " + d + "/templates/plain.json\n" + "3 scene(s), 2 template(s), 3 failed\n");
}

// One table of command lines and how they end: refused ones with exit 2 and the reason on the
// first line, a check with nothing to check with exit 1.
TEST(Headless, CommandLinesEndWithTheirExitAndReason)
{
    // Not wholly empty: it holds the templates folder, but no JSON file in it or beside it.
    const CheckFolder empty;
    const std::string notAFolder = storeDir("not-a-folder");
    std::ofstream(notAFolder) << "{}";
    // Only a name; nothing is created there, and that is what its case needs.
    const std::string missing = storeDir("missing-folder");
    struct Case {
        std::string args;
        int exitCode;
        std::string firstLine;
    };
    // The single quotes in the arguments are for passing a leading space or an empty value through
    // runGame; the expected messages show the value without them.
    const Case cases[] = {
        {"--headless --seconds ' 1'", 2, "longshot: --seconds: \" 1\" is not a valid number"},
        {"--headless --seconds 0x10", 2, "longshot: --seconds: \"0x10\" is not a valid number"},
        {"--headless --frames ' 1'", 2, "longshot: --frames: \" 1\" is not a valid number"},
        {"--headless --scene-file ''", 2, "longshot: --scene-file needs a value that is not empty"},
        {"--screenshot /tmp/x.png", 2, "longshot: --screenshot needs --frames or --seconds"},
        {"--headless --scene-file /dev/zero", 1, "longshot: /dev/zero: not a regular file"},
        {"--check-scenes --scenes-dir " + missing, 1,
            "longshot: --check-scenes: " + missing + " is not a folder"},
        {"--check-scenes --scenes-dir " + notAFolder, 1,
            "longshot: --check-scenes: " + notAFolder + " is not a folder"},
        {"--check-scenes --scenes-dir " + empty.dir, 1,
            "longshot: --check-scenes: no scene files (*.json) in " + empty.dir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string dir = storeDir("exits");
        const ProcessResult run = runGame(c.args + " --data-dir " + dir);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        // The complete first line has to be equal, so unlike in the test of refused stages nothing
        // may follow the reason.
        EXPECT_EQ(firstLine(run.out), c.firstLine) << run.out;
        std::filesystem::remove_all(dir);
    }
    std::filesystem::remove(notAFolder);
}

} // namespace

namespace {

// The autoplay player, through the game binary, on the first stage and on the firing range,
// seed by seed: every seed is another sway and other bumps among the bystanders, and a player
// who wins only most of them is not good enough to be the oracle of a stage.
struct AutoplayCase {
    // Goes into the name of the test and of the data folder. GoogleTest takes only letters, digits
    // and underscores there, and no name twice.
    const char* name;
    // The text \"--autoplay win\" in here decides on how many seeds the case is played. The word
    // RANGE stands for the path of the range scene and is replaced before the run.
    const char* args;
    // The result line up to its hash.
    const char* result;
    // The campaign's keys after the run.
    const char* stored;
};

// In the campaign's wins the coins are 100 plus 500 for each kill: one kill gives 600, three give
// 1600, ten give 5100. A win stores the next stage as currentStage, so stage 4 leaves 5. A run
// that fails or has no result stores just the stage it was started on, although the result line
// shows 100 coins and 5 lives. The range win is practice and leaves all four keys unset.
const AutoplayCase kAutoplayCases[] = {
    {"StageWin", "--stage 0 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=0 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=1 levelCleared=1 lives=5"},
    {"StageMiss", "--stage 0 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=0 kills=0 coins=100 lives=5 hash=",
        "currentStage=0"},
    {"StageIdle", "--stage 0 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=0 kills=0 coins=100 lives=5 hash=",
        "currentStage=0"},
    // A failure line is matched up to its kills. From a fresh store a later stage is played below
    // the furthest stage reached: a win moves currentStage on and leaves levelCleared unset.
    {"Stage1Win", "--stage 1 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=1 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=2 lives=5"},
    {"Stage1Miss", "--stage 1 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=1 kills=0", "currentStage=1"},
    {"Stage1Idle", "--stage 1 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=1 kills=0", "currentStage=1"},
    {"Stage2Win", "--stage 2 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=2 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=3 lives=5"},
    {"Stage2Miss", "--stage 2 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=2 kills=0 coins=100 lives=5 hash=",
        "currentStage=2"},
    {"Stage2Idle", "--stage 2 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=2 kills=0 coins=100 lives=5 hash=",
        "currentStage=2"},
    {"Stage3Win", "--stage 3 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=3 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=4 lives=5"},
    {"Stage3Miss", "--stage 3 --autoplay miss", "result: FAILED detail=TARGET LOST stage=3 kills=0",
        "currentStage=3"},
    // No way to end by itself: he holds her until the time limit.
    {"Stage3Idle", "--stage 3 --autoplay idle", "result: NONE", "currentStage=3"},
    // Ten of the running prisoners in the 30 s, and none past the tenth.
    {"Stage4Win", "--stage 4 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=4 kills=10 coins=5100 lives=5 hash=",
        "coins=5100 currentStage=5 lives=5"},
    {"Stage4Miss", "--stage 4 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=4 kills=0", "currentStage=4"},
    {"Stage4Idle", "--stage 4 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=4 kills=0", "currentStage=4"},
    {"Stage5Win", "--stage 5 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=5 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=6 lives=5"},
    {"Stage5Miss", "--stage 5 --autoplay miss",
        "result: FAILED detail=You Are Killed stage=5 kills=0", "currentStage=5"},
    // No way to end by itself: the guard patrols until the time limit.
    {"Stage5Idle", "--stage 5 --autoplay idle", "result: NONE", "currentStage=5"},
    {"Stage6Win", "--stage 6 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=6 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=7 lives=5"},
    {"Stage6Miss", "--stage 6 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=6 kills=0", "currentStage=6"},
    {"Stage6Idle", "--stage 6 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=6 kills=0", "currentStage=6"},
    // The enemy sniper kills the player at the end of his countdown, shot or not.
    {"Stage7Win", "--stage 7 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=7 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=8 lives=5"},
    {"Stage7Miss", "--stage 7 --autoplay miss",
        "result: FAILED detail=You Are Killed stage=7 kills=0", "currentStage=7"},
    {"Stage7Idle", "--stage 7 --autoplay idle",
        "result: FAILED detail=You Are Killed stage=7 kills=0", "currentStage=7"},
    {"Stage8Win", "--stage 8 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=8 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=9 lives=5"},
    {"Stage8Miss", "--stage 8 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=8 kills=0", "currentStage=8"},
    {"Stage8Idle", "--stage 8 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=8 kills=0", "currentStage=8"},
    {"Stage9Win", "--stage 9 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=9 kills=3 coins=1600 lives=5 hash=",
        "coins=1600 currentStage=10 lives=5"},
    {"Stage9Miss", "--stage 9 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=9 kills=0", "currentStage=9"},
    {"Stage9Idle", "--stage 9 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=9 kills=0", "currentStage=9"},
    {"Stage10Win", "--stage 10 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=10 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=11 lives=5"},
    {"Stage10Miss", "--stage 10 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=10 kills=0 coins=100 lives=5 hash=",
        "currentStage=10"},
    {"Stage10Idle", "--stage 10 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=10 kills=0 coins=100 lives=5 hash=",
        "currentStage=10"},
    {"Stage11Win", "--stage 11 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=11 kills=3 coins=1600 lives=5 hash=",
        "coins=1600 currentStage=12 lives=5"},
    {"Stage11Miss", "--stage 11 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=11 kills=0", "currentStage=11"},
    {"Stage11Idle", "--stage 11 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=11 kills=0", "currentStage=11"},
    {"Stage12Win", "--stage 12 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=12 kills=3 coins=1600 lives=5 hash=",
        "coins=1600 currentStage=13 lives=5"},
    {"Stage12Miss", "--stage 12 --autoplay miss",
        "result: FAILED detail=You Are Killed stage=12 kills=0", "currentStage=12"},
    {"Stage12Idle", "--stage 12 --autoplay idle", "result: NONE", "currentStage=12"},
    {"Stage13Win", "--stage 13 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=13 kills=3 coins=1600 lives=5 hash=",
        "coins=1600 currentStage=14 lives=5"},
    {"Stage13Miss", "--stage 13 --autoplay miss",
        "result: FAILED detail=You Are Killed stage=13 kills=0", "currentStage=13"},
    {"Stage13Idle", "--stage 13 --autoplay idle", "result: NONE", "currentStage=13"},
    {"Stage14Miss", "--stage 14 --autoplay miss", "result: NONE", "currentStage=14"},
    {"Stage14Idle", "--stage 14 --autoplay idle", "result: NONE", "currentStage=14"},
    {"Stage15Win", "--stage 15 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=15 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=16 lives=5"},
    // Its one shot goes before the car has stopped for him: the car drives on without him.
    {"Stage15Miss", "--stage 15 --autoplay miss",
        "result: FAILED detail=TARGET LOST stage=15 kills=0", "currentStage=15"},
    {"Stage15Idle", "--stage 15 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=15 kills=0", "currentStage=15"},
    {"Stage16Win", "--stage 16 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=16 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=17 lives=5"},
    {"Stage16Miss", "--stage 16 --autoplay miss",
        "result: FAILED detail=You Are Killed stage=16 kills=0", "currentStage=16"},
    {"Stage16Idle", "--stage 16 --autoplay idle", "result: NONE", "currentStage=16"},
    // Nothing ends stage 14 but its eight kills: without them it runs to the time limit.
    {"Stage14Win", "--stage 14 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=14 kills=8 coins=4100 lives=5 hash=",
        "coins=4100 currentStage=15 lives=5"},
    // One chance: any shot that leaves the mastermind alive is an escape; left alone she stays.
    {"Stage19Win", "--stage 19 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=19 kills=1 coins=600 lives=5 hash=",
        "coins=600 currentStage=20 lives=5"},
    {"Stage17Miss", "--stage 17 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=17 kills=0", "currentStage=17"},
    {"Stage17Idle", "--stage 17 --autoplay idle",
        "result: FAILED detail=TARGET ESCAPED stage=17 kills=0", "currentStage=17"},
    {"Stage18Win", "--stage 18 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=18 kills=3 coins=1600 lives=5 hash=",
        "coins=1600 currentStage=19 lives=5"},
    {"Stage18Miss", "--stage 18 --autoplay miss",
        "result: FAILED detail=You Are Killed stage=18 kills=0", "currentStage=18"},
    {"Stage18Idle", "--stage 18 --autoplay idle", "result: NONE", "currentStage=18"},
    {"Stage19Miss", "--stage 19 --autoplay miss",
        "result: FAILED detail=TARGET ESCAPED stage=19 kills=0", "currentStage=19"},
    {"Stage19Idle", "--stage 19 --autoplay idle", "result: NONE detail= stage=19 kills=0",
        "currentStage=19"},
    // Six killers among the innocents running with them, and none of the innocents.
    {"Stage17Win", "--stage 17 --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED stage=17 kills=6 coins=3100 lives=5 hash=",
        "coins=3100 currentStage=18 lives=5"},
    {"RangeWin", "--scene-file RANGE --autoplay win",
        "result: ACCOMPLISHED detail=TARGET ELIMINATED (PRACTICE) stage=0 kills=3 coins=100 "
        "lives=5 hash=",
        ""},
};

// Named in the test's output by its name, not its bytes.
void PrintTo(const AutoplayCase& c, std::ostream* out)
{
    *out << c.name;
}

// The parameter is a copy of the table entry together with a seed. The copy holds pointers to
// string literals, which live as long as the program.
class AutoplayRun : public ::testing::TestWithParam<std::tuple<AutoplayCase, int>> { };

// Plays one table entry with one seed on a fresh store, then compares the beginning of the result
// line and the stored campaign with the entry.
TEST_P(AutoplayRun, EndsAsExpectedAndKeepsTheCampaign)
{
    const auto& [c, seed] = GetParam();
    const std::string scenes = LONGSHOT_SCENES_DIR;
    // Case and seed both go into the folder's name, so tests of different seeds can run side by
    // side without sharing a store.
    std::string name = "autoplay-";
    name.append(c.name).append("-").append(std::to_string(seed));
    const std::string dir = storeDir(name);
    std::filesystem::remove_all(dir);
    std::string args = "--headless ";
    args.append(c.args).append(" --seed ").append(std::to_string(seed));
    args.append(" --data-dir ").append(dir);
    // The table is made of literals, so it can't hold the path of the scenes folder; the
    // placeholder, five characters long, is swapped for it here. The search finds the first
    // occurrence, and the case's arguments stand ahead of the data folder.
    if (const size_t at = args.find("RANGE"); at != std::string::npos)
        args.replace(at, 5, scenes + "/range.json");
    const ProcessResult run = runGame(args);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Searches from the end, so the last result line counts, whatever was printed earlier.
    const size_t line = run.out.rfind("result: ");
    ASSERT_NE(line, std::string::npos) << run.out;
    // Compares as many characters as the entry gives. An entry that ends in hash= leaves only the
    // hash open, one that ends at its kills leaves coins and lives open too, and a bare \"result:
    // NONE\" asks for nothing more.
    EXPECT_TRUE(run.out.compare(line, std::string(c.result).size(), c.result) == 0)
        << run.out.substr(line);
    EXPECT_EQ(storedCampaign(dir), c.stored);
    // One case is enough to show that the store is read again. It has to happen before the folder
    // is removed, and it uses another scene, so the stage and the coins can only come from what
    // was saved.
    if (std::string(c.name) == "StageWin") {
        // Progress is kept: the next start finds stage 1 unlocked.
        const ProcessResult next = runGame(
            "--headless --scene-file " + scenes + "/sandbox.json --frames 1 --data-dir " + dir);
        EXPECT_NE(next.out.find("stage=1 kills=0 coins=600 lives=5"), std::string::npos)
            << next.out;
    }
    std::filesystem::remove_all(dir);
}

// A win is played on seeds 1 to LONGSHOT_AUTOPLAY_SEEDS: all twenty in the optimised builds,
// one in the slow sanitizer build, which is there for memory faults, not for the player's
// strength. A miss or an idle player ends the same way whatever the seed: the first seed tells.
std::vector<std::tuple<AutoplayCase, int>> autoplayRuns()
{
    std::vector<std::tuple<AutoplayCase, int>> runs;
    for (const AutoplayCase& c : kAutoplayCases) {
        // Taken from the arguments rather than from the case's name, so a new win gets its seeds
        // without being marked as one. RangeWin counts as a win too.
        const bool win = std::string(c.args).find("--autoplay win") != std::string::npos;
        // With twenty seeds a win becomes twenty tests with seeds 1 to 20; a miss or an idle run
        // becomes one with seed 1.
        for (int seed = 1; seed <= (win ? LONGSHOT_AUTOPLAY_SEEDS : 1); ++seed)
            runs.emplace_back(c, seed);
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayRun, ::testing::ValuesIn(autoplayRuns()),
    [](const ::testing::TestParamInfo<AutoplayRun::ParamType>& info) {
        // Builds names such as Stage4WinSeed1, which can be picked with a test filter. The seed is
        // needed in the name because an entry occurs once per seed and the names must differ.
        std::string name = std::get<0>(info.param).name;
        return name.append("Seed").append(std::to_string(std::get<1>(info.param)));
    });

// The middle of a shot line as a pattern, between the flight figures in front and the aim figures
// behind, which are the same for both players.
struct ShotLinesCase {
    const char* autoplay;
    // The run's output from its shot lines on, through its result line.
    const char* lines;
};

// Every shot of the mission has its line, in order, just before the result line, which stays as
// it is.
TEST(Headless, EachShotIsALineBeforeTheResult)
{
    // The number formats are part of the check: one decimal for the range, three for the time,
    // whole centimetres for the drop.
    const std::string shot = R"(shot: range=[0-9]+\.[0-9]m time=[0-9]+\.[0-9]{3}s drop=[0-9]+cm )";
    const std::string aim = R"( sway=[0-9]+\.[0-9]{4} breath=(held|free)\n)";
    // A miss either has no measured distance, written as none, or gives it in centimetres with one
    // of four directions.
    const ShotLinesCase cases[] = {
        {"win", "struck=target zone=head killed=yes"},
        {"miss", "struck=miss miss=(none|[0-9]+cm dir=(low|high|left|right))"},
    };
    for (const ShotLinesCase& c : cases) {
        SCOPED_TRACE(c.autoplay);
        const std::string dir = storeDir(std::string("shot-lines-") + c.autoplay);
        std::filesystem::remove_all(dir);
        const ProcessResult run = runGame(std::string("--headless --stage 0 --seed 1 --autoplay ")
            + c.autoplay + " --data-dir " + dir);
        std::filesystem::remove_all(dir);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        // Puts the pieces together so that the result line must come directly behind the shot
        // line; a line printed between the two would break the match.
        const std::regex lines(shot + c.lines + aim + "result: [^\n]*\n$");
        EXPECT_TRUE(std::regex_search(run.out, lines)) << run.out;
        const size_t first = run.out.find("shot: ");
        // The search goes on one character behind the first find, so that it can't find the same
        // line again.
        EXPECT_EQ(run.out.find("shot: ", first + 1), std::string::npos) << "one shot, one line";
    }
}

// Without a player the range waits: practice has no time limit and nobody escapes.
TEST(Autoplay, AnIdlePlayerLeavesTheRangeWithoutAResult)
{
    const std::string dir = storeDir("autoplay-range-idle");
    std::filesystem::remove_all(dir);
    // The time limit has to come from --seconds here, since the range itself has none and an idle
    // player doesn't end it.
    const ProcessResult run = runGame("--headless --scene-file " + std::string(LONGSHOT_SCENES_DIR)
        + "/range.json --autoplay idle --seconds 20 --data-dir " + dir);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("result: NONE detail= stage=0 kills=0"), std::string::npos) << run.out;
    // An empty string, not \"no store\": the run does leave a store file, but none of the
    // campaign's keys in it.
    EXPECT_EQ(storedCampaign(dir), "");
    std::filesystem::remove_all(dir);
}

// Same seed and same arguments: the same run, frame for frame; another seed, another run. The
// random player too: it draws from the seed, and from nothing else.
TEST(Autoplay, TheSameSeedPlaysTheSameRun)
{
    for (const std::string play :
        {"--stage 0 --autoplay win", "--stage 0 --autoplay random --seconds 90"}) {
        SCOPED_TRACE(play);
        // Plays one run and gives its hash, or an empty string if none was printed. The folder is
        // emptied before and after, because it is named by the seed alone: the second run with
        // seed 1 would otherwise start from the progress of the first and differ for that reason.
        auto hashOf = [&](const std::string& seed) {
            const std::string dir = storeDir("seed-" + seed);
            std::filesystem::remove_all(dir);
            const ProcessResult run
                = runGame("--headless " + play + " --seed " + seed + " --data-dir " + dir);
            std::filesystem::remove_all(dir);
            std::smatch found;
            // The hash is exactly sixteen hexadecimal digits, that is 64 bits, right up to the end
            // of the line.
            const std::regex line("result: .* lives=[0-9]+ hash=([0-9a-f]{16})\n");
            EXPECT_TRUE(std::regex_search(run.out, found, line)) << run.out;
            // A failed EXPECT doesn't leave the lambda, so the missing group has to be handled
            // here. An ASSERT can't be used, as it returns without a value and this lambda returns
            // a string.
            return found.size() > 1 ? found[1].str() : std::string();
        };
        const std::string first = hashOf("1");
        // Stops here when there was no hash, since two empty strings would count as a repeated
        // run.
        ASSERT_FALSE(first.empty());
        // The first seed is played a second time in a new process, so anything drawn from the
        // clock, from memory addresses or from a leftover file would show as another hash.
        EXPECT_EQ(hashOf("1"), first);
        EXPECT_NE(hashOf("2"), first);
    }
}

} // namespace
