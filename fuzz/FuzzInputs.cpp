/*
 * Feeds one arbitrary input to the command-line parser, the scene loader or the save store, and
 * reports whether it was taken and which promise it broke. Parsed options go through
 * brokenOptions. Scene text and template files both end in loadInto, which demands a reason for a
 * refusal and a frame from a scene that was taken. A store file gets two starts over the same
 * folder, and the files moved aside are compared after each. Each call builds its own engine or
 * store, so apart from the caller's registry nothing in memory passes from one input to the next.
 */
#include "FuzzInputs.h"

#include "app/CommandLine.h"
#include "core/LabelText.h"
#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Copies by length, so NUL bytes inside the input survive into the string.
std::string textOf(FuzzBytes bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// ---- the command line ----

bool within(double value, double min, double max)
{
    // NaN fails both comparisons and so counts as outside.
    return value >= min && value <= max;
}

// What the parser promises of every command line it accepts; empty when all of it holds.
std::string brokenOptions(const CommandLine& c)
{
    // Marks a number option that was not given. The checks below let exactly -1 by and still catch
    // -2.
    constexpr int kUnset = -1;
    // Each comparison adds 0 or 1: scene 0 together with stage 2 makes 2, which is one selection
    // too many.
    const int selections = (c.scene >= 0) + (c.stage >= 0) + !c.sceneFile.empty();
    if (selections > 1)
        return "more than one of --scene, --stage and --scene-file taken";
    if (c.seconds >= 0 && c.frames >= 0)
        return "both --seconds and --frames taken";
    if (c.scene < kUnset || (c.stage != kUnset && !within(c.stage, 0, LabelText::kStageCount - 1)))
        return "a scene or stage out of range taken";
    // Infinity would pass the test for >= 0, so isfinite has to be asked as well; it also catches
    // NaN.
    if ((c.seconds != kUnset && !(std::isfinite(c.seconds) && c.seconds >= 0)) || c.frames < kUnset)
        return "a negative or infinite limit taken";
    constexpr double kSideMin = 64, kSideMax = 16384;
    if (!within(c.width, kSideMin, kSideMax) || !within(c.height, kSideMin, kSideMax))
        return "a window size out of range taken";
    const auto scales = SaveKeys::kRenderScaleRange;
    if (c.renderScale != kUnset && !within(c.renderScale, scales.min, scales.max))
        return "a render scale out of range taken";
    constexpr std::array<std::string_view, 4> kModes {"", "win", "miss", "idle"};
    if (std::find(kModes.begin(), kModes.end(), c.autoplay) == kModes.end())
        return "an unknown autoplay mode taken";
    if (c.headless && !c.screenshot.empty())
        return "--screenshot taken without the window";
    return {};
}

// ---- scenes ----

struct HeadlessEngine {
    // The engine is given references to the store and the log, so both are declared before it:
    // members are built in that order and destroyed in reverse. The store is in memory, so a scene
    // that saves something leaves nothing for the next input.
    HeadlessEngine(BehaviourRegistry& registry, const std::string& scenesDir)
        : engine(registry, store, log, Engine::Settings {scenesDir, 1})
    {
        log.setEcho(false);
    }

    Log log;
    KeyValueStore store {":memory:", &log};
    Engine engine;
};

// A scene that is taken runs a frame too: its behaviours' first hooks read what the file set.
FuzzOutcome loadInto(HeadlessEngine& headless, const std::string& text, const std::string& label)
{
    FuzzOutcome outcome;
    std::string error;
    outcome.accepted = headless.engine.loadSceneText(text, label, -1, &error);
    if (outcome.accepted)
        headless.engine.runFrame(kFrame);
    else if (error.empty())
        outcome.broken = "refused without a reason";
    return outcome;
}

// ---- the store ----

constexpr std::array kIntKeys {SaveKeys::kCurrentStage, SaveKeys::kLevelCleared, SaveKeys::kCoins,
    SaveKeys::kLives, SaveKeys::kEnergy, SaveKeys::kStability, SaveKeys::kBreath, SaveKeys::kGun,
    SaveKeys::kSound, SaveKeys::kFx, SaveKeys::kInvertLook, SaveKeys::kFullScreen,
    SaveKeys::kFrameRateCap, SaveKeys::kLeftHanded, SaveKeys::kPromoCounter, SaveKeys::kPromoNever,
    SaveKeys::kRateCounter, SaveKeys::kRateNever, SaveKeys::kRateDone, SaveKeys::kGameOpenCounter,
    SaveKeys::kRemindRating, SaveKeys::kIsAppRated};
constexpr std::array kFloatKeys {SaveKeys::kBreathTimer, SaveKeys::kLookSensitivity,
    SaveKeys::kScopedLookSensitivity, SaveKeys::kRenderScale};
// The rifles' owned flags past the free one: as many as the rack holds.
constexpr int kRifles = 3;

// The key is the prefix followed by the rifle's index, so rifle 2 gives the prefix and then "2".
std::string ownedKey(int rifle)
{
    std::string key(SaveKeys::kGunOwnedPrefix);
    key += std::to_string(rifle);
    return key;
}

// A start and an end of the game, as far as the store sees them: every key read and written back
// changed (the integers one by one, the floats and the rifles as a batch), one key deleted, the
// journal checkpointed.
void playOver(KeyValueStore& store)
{
    KeyValueStore::Batch batch;
    for (const SaveKeys::IntKey& key : kIntKeys) {
        const int value = SaveKeys::read(store, key);
        // The largest int is written back unchanged, because adding one to it would be signed
        // overflow, a fault of this test and not of the game.
        store.setInt(key.name, value == std::numeric_limits<int>::max() ? value : value + 1);
    }
    for (const SaveKeys::FloatKey& key : kFloatKeys)
        batch.setFloat(key.name, SaveKeys::read(store, key) * 2.0f);
    // Covers rifles 1 and 2. Only a missing flag is set, so one that the file already holds stays
    // as it was.
    for (int rifle = 1; rifle < kRifles; ++rifle) {
        const std::string key = ownedKey(rifle);
        if (!store.hasKey(key))
            batch.setInt(key, 1);
    }
    store.write(batch);
    // Index 3 lies past the loop above, so this deletion takes away nothing the batch has just
    // written.
    store.deleteKey(ownedKey(kRifles));
    store.flush();
}

// Finds the files beside the store whose names begin with its own name and ".corrupt-". The order
// is whatever the folder gives, so callers may rely on the count, and on the first entry only when
// there is just one.
std::vector<fs::path> movedAside(const fs::path& storeFile)
{
    const std::string prefix = storeFile.filename().string() + ".corrupt-";
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(storeFile.parent_path())) {
        const std::string name = e.path().filename().string();
        // The journals that went along are not the file.
        if (name.rfind(prefix, 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(e.path());
    }
    return found;
}

// Read in binary so that the comparison with the input is exact. A file that cannot be opened
// gives an empty string, not an error.
std::string bytesIn(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One start of the game over whatever the folder holds.
void startAndStop(const fs::path& storeFile)
{
    // Declared before the store, which holds its address and is destroyed first. The store is gone
    // when this function returns, so the caller can look at the folder or start again.
    Log log;
    log.setEcho(false);
    KeyValueStore store(storeFile.string(), &log);
    playOver(store);
}

} // namespace

// Every NUL ends a word and the rest after the last NUL is a word too, even when empty: "a", NUL,
// "b" gives two words, and a single NUL gives two empty ones.
std::vector<std::string> commandWords(FuzzBytes bytes)
{
    std::vector<std::string> words;
    if (bytes.empty())
        return words;
    const std::string text = textOf(bytes);
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(text.substr(start, end - start));
    words.push_back(text.substr(start));
    return words;
}

FuzzOutcome parseCommandLine(FuzzBytes bytes)
{
    // Owns the characters argv points into, so it must stay alive and unchanged until parse has
    // returned.
    const std::vector<std::string> words = commandWords(bytes);
    std::vector<const char*> argv {"longshot"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    // Counted before the closing null is added, so argc covers the program's name and the words
    // only.
    const int argc = static_cast<int>(argv.size());
    // As the system passes it: argv[argc] is null.
    argv.push_back(nullptr);
    std::string error;
    const std::optional<CommandLine> options = CommandLine::parse(argc, argv.data(), error);
    FuzzOutcome outcome;
    outcome.accepted = options.has_value();
    if (options)
        outcome.broken = brokenOptions(*options);
    else if (error.empty())
        outcome.broken = "refused without a reason";
    return outcome;
}

FuzzOutcome loadSceneText(
    FuzzBytes bytes, BehaviourRegistry& registry, const std::string& scenesDir)
{
    HeadlessEngine headless(registry, scenesDir);
    return loadInto(headless, textOf(bytes), "fuzz.json");
}

// Whatever is at `folder` is deleted first, so the path must be one that nothing else uses. The
// clearing is also needed because copy_file throws when its target exists. Only .json files
// directly in templates/ are copied, not those in subfolders.
TemplateFolder::TemplateFolder(const fs::path& shippedScenes, const fs::path& folder)
    : folder_(folder)
{
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "templates");
    for (const fs::directory_entry& e : fs::directory_iterator(shippedScenes / "templates"))
        if (e.path().extension() == ".json")
            fs::copy_file(e.path(), folder_ / "templates" / e.path().filename());
}

TemplateFolder::~TemplateFolder()
{
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the process.
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// Writes the input over the previous one under the same name, then loads a minimal scene whose
// single object names that template. Two loads on one folder must therefore not overlap.
FuzzOutcome TemplateFolder::load(FuzzBytes bytes, BehaviourRegistry& registry) const
{
    std::string name = kInputName;
    const fs::path file = folder_ / "templates" / (name + ".json");
    {
        // The inner block closes the stream, so the whole file is written out before the engine
        // reads it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    }
    HeadlessEngine headless(registry, folder_.string());
    std::string text = R"({"name": "template check", "objects": [{"template": ")";
    text += name;
    text += R"("}]})";
    return loadInto(headless, text, file.string());
}

// Deletes everything in `dataDir` before it begins. An input counts as accepted when the first
// start moved no file aside.
FuzzOutcome openStoreFile(FuzzBytes bytes, const fs::path& dataDir)
{
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const fs::path storeFile = KeyValueStore::fileIn(dataDir.string());
    {
        std::ofstream out(storeFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    }
    FuzzOutcome outcome;
    startAndStop(storeFile);
    // Taken between the two starts: its size is the mark the second start is measured against.
    const std::vector<fs::path> aside = movedAside(storeFile);
    outcome.accepted = aside.empty();
    if (aside.size() == 1 && bytesIn(aside.front()) != textOf(bytes)) {
        outcome.broken = "the damaged store was not moved aside as it was";
        return outcome;
    }
    // The second start must find a store it can open. If the first moved one file aside, the count
    // has to stay at 1; a 2 would mean that the fresh store was itself found damaged.
    startAndStop(storeFile);
    if (movedAside(storeFile).size() != aside.size())
        outcome.broken = "the store the first start left was moved aside by the next";
    return outcome;
}
