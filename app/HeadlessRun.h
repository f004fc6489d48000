#pragma once

struct CommandLine;
struct Replay;

// Runs the game without a window: a fixed 1/60 s frame as fast as the CPU allows, until the
// limit of the command line, or, without one, until the mission has a result (at most
// kDefaultSecondsLimit of game time), then prints the line
//   result: <MissionText or NONE> detail=<...> stage=<s> kills=<n> coins=<c> lives=<l> hash=<h>
// where h is the run's state hash (see StateHash), 16 hex digits.
// A replay, when given, is played instead of the command line's stage and seed: every frame
// of it, whatever came first, unless a limit of the command line ends it sooner.
// Returns the process exit code.
int runHeadless(const CommandLine& options, const Replay* replay = nullptr);

// Loads every scene file under the scenes folder (and every template) headless, runs each for a
// few seconds, and reports one line per file. Returns the process exit code.
int checkScenes(const CommandLine& options);

inline constexpr double kDefaultSecondsLimit = 300.0;
