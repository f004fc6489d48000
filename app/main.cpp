/*
 * Turns the command line into one kind of run and its exit code. Help, version and the scene check
 * answer first and leave at once; otherwise a replay is read if one is named, the stage is
 * checked, and the run goes on headless or in a window. Bad arguments, an unreadable replay and a
 * stage that fails its check all give exit code 2.
 */
#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/HeadlessRun.h"
#include "app/Replay.h"
#include "app/WindowRun.h"

#include <cstdio>
#include <string>

namespace {

// "longshot 0.1.0 (commit 1a2b3c4-dirty)"
std::string versionLine()
{
    std::string line = "longshot ";
    line += BuildInfo::version();
    line += " (commit ";
    line += BuildInfo::commit();
    line += ")";
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    std::optional<CommandLine> options = CommandLine::parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "longshot: %s\n%s", error.c_str(), CommandLine::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", CommandLine::usage().c_str());
        return 0;
    }
    if (options->version) {
        std::printf("%s\n", versionLine().c_str());
        return 0;
    }
    if (options->checkScenes)
        return checkScenes(*options);
    std::optional<Replay> replay;
    if (!options->replay.empty()) {
        replay = Replay::read(options->replay, error);
        if (!replay) {
            std::fprintf(stderr, "longshot: %s\n", error.c_str());
            return 2;
        }
        // The recording's seed and stage replace those of the command line, and must do so before
        // the stage check below, which then judges the stage that will be played.
        options->seed = replay->seed;
        options->stage = replay->stage;
    }
    if (!GameSession::stageHasScene(*options, error)) {
        std::fprintf(stderr, "longshot: %s\n", error.c_str());
        return 2;
    }
    // Points into the local above, which lives until the run has returned; null means a run
    // without a replay.
    const Replay* played = replay ? &*replay : nullptr;
    return options->headless ? runHeadless(*options, played) : runWindow(*options, played);
}
