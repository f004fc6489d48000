#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class BehaviourRegistry;

// What each fuzz target does with one input, kept apart from libFuzzer so that the regression
// tests run every file a fuzzer found through the very same steps. Bad input is refused or
// taken; either way the call returns. A crash, a sanitizer report or a non-empty `broken` is a
// fault in the game.
using FuzzBytes = std::span<const uint8_t>;

struct FuzzOutcome {
    // The input was taken as it is: options parsed, a scene built, a store opened in place.
    bool accepted = false;
    // A promise the game makes about any input that this one broke (a refusal without a
    // reason, options out of their range, a damaged store not kept byte for byte).
    std::string broken;
};

// The words after the program's name, split at NUL bytes, which no argument can hold; no bytes
// are no words, the game started bare.
std::vector<std::string> commandWords(FuzzBytes bytes);
FuzzOutcome parseCommandLine(FuzzBytes bytes);

// Scene text, loaded over the scene files of `scenesDir` (the shipped ones: templates and
// references resolve there) in an engine of its own and, when taken, run for a frame.
FuzzOutcome loadSceneText(
    FuzzBytes bytes, BehaviourRegistry& registry, const std::string& scenesDir);

// A template file among the shipped templates: a scenes folder of its own whose templates/
// holds a copy of each shipped template and the input as one more, loaded as --check-scenes
// loads a template alone. The folder goes with the object.
class TemplateFolder {
public:
    static constexpr const char* kInputName = "fuzz-input";

    TemplateFolder(const std::filesystem::path& shippedScenes, const std::filesystem::path& folder);
    ~TemplateFolder();
    TemplateFolder(const TemplateFolder&) = delete;
    TemplateFolder& operator=(const TemplateFolder&) = delete;

    FuzzOutcome load(FuzzBytes bytes, BehaviourRegistry& registry) const;

private:
    std::filesystem::path folder_;
};

// The bytes as the save store's file in `dataDir` (emptied first), then what a start of the game
// does: open, read every saved key, write them, close; and open once more. A store that cannot
// be read is moved aside whole and a fresh one starts.
FuzzOutcome openStoreFile(FuzzBytes bytes, const std::filesystem::path& dataDir);
