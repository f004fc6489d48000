#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the command line asks for. Bad arguments are refused with a reason; the caller prints
// the usage and exits 2.
struct CommandLine {
    bool headless = false;
    // At most one of these selects what to run; none: scene 0.
    int scene = -1;
    int stage = -1;
    std::string sceneFile;
    // At most one limit; none: headless runs end when the mission has a result.
    double seconds = -1;
    long frames = -1;
    uint64_t seed = 1;
    std::string dataDir;
    std::string scenesDir;
    bool checkScenes = false;
    // "win", "miss", "idle" or "random": a player for tests and demos drives the controls; empty:
    // none.
    std::string autoplay;
    // Window runs: write the last frame drawn as a PNG; print frame-time figures at exit.
    std::string screenshot;
    bool stats = false;
    // Headless runs: a line on stderr each second of game time, for a watcher to tell a run
    // that goes on from one that hangs, and to follow its memory.
    bool progress = false;
    int width = 1280;
    int height = 720;
    // Negative: the save store's setting.
    double renderScale = -1;
    bool fullscreen = false;
    // The log's debug lines too.
    bool verbose = false;
    bool help = false;
    bool version = false;
    // A recorded run of a stage to play again, its seed and stage with it.
    std::string replay;
    // A run of --stage is written there as a replay too.
    std::string record;

    bool operator==(const CommandLine&) const = default;

    static std::optional<CommandLine> parse(int argc, const char* const* argv, std::string& error);
    // The synopsis and one line an option, from the same table the parser reads.
    static std::string usage();
    // Every option's name, in the table's order.
    static std::vector<std::string> optionNames();
};
