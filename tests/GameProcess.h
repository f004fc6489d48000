#pragma once

#include <string>

// The game's binary run as a player's tools run it: through the shell, its standard error with
// its standard output.
struct ProcessResult {
    // -1 when the process did not end by itself.
    int exitCode;
    std::string out;
};

ProcessResult runCommand(const std::string& command);
// LONGSHOT_BINARY followed by `args`.
ProcessResult runGame(const std::string& args);

// A store folder of this test process: several checkouts may run these tests at once on one
// machine, and a shared name lets one run wipe another's store mid-test.
std::string storeDir(const std::string& name);

std::string firstLine(const std::string& text);
