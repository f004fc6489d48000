#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/HeadlessRun.h"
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
    if (!GameSession::stageHasScene(*options, error)) {
        std::fprintf(stderr, "longshot: %s\n", error.c_str());
        return 2;
    }
    return options->headless ? runHeadless(*options) : runWindow(*options);
}
