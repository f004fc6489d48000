#pragma once

struct CommandLine;

// Runs the game without a window: a fixed 1/60 s frame as fast as the CPU allows, until the
// limit of the command line, or, without one, until the mission has a result (at most
// kDefaultSecondsLimit of game time), then prints the line
//   result: <MissionText or NONE> detail=<...> stage=<s> kills=<n> coins=<c> lives=<l> hash=<h>
// where h is the run's state hash (see StateHash), 16 hex digits.
// Returns the process exit code.
int runHeadless(const CommandLine& options);

// Loads every scene file under the scenes folder (and every template alone) headless, runs each
// for a few seconds, and reports one line per file, naming it: "ok   FILE" or "FAIL FILE: why".
// Goes on after a bad file. Returns the process exit code: 1 when any failed, or when the folder
// is missing, is not a folder or holds no scene file.
int checkScenes(const CommandLine& options);

inline constexpr double kDefaultSecondsLimit = 300.0;
