#pragma once

struct CommandLine;
struct Replay;

// Runs the game without a window: a fixed 1/60 s frame as fast as the CPU allows, until the
// limit of the command line, or, without one, until the mission has a result (at most
// kDefaultSecondsLimit of game time), then prints the line
//   result: <MissionText or NONE> detail=<...> stage=<s> kills=<n> coins=<c> lives=<l> hash=<h>
// where h is the run's state hash (see StateHash), 16 hex digits. Before it, one line for
// every shot of the mission, in the order the bullets landed:
//   shot: range=<m>m time=<s>s drop=<cm>cm struck=target|bystander zone=<part> killed=yes|no
//   shot: range=<m>m time=<s>s drop=<cm>cm struck=miss miss=<cm>cm dir=low|high|left|right
//   shot: range=0.0m time=0.000s drop=0cm struck=miss miss=none
// each ending in sway=<degrees a frame at the pull> breath=held|free. A miss is measured from
// the nearest zone of the character nearest the crosshair at the pull (none: nobody was near).
// A replay, when given, is played instead of the command line's stage and seed: every frame
// of it, whatever came first, unless a limit of the command line ends it sooner.
// Returns the process exit code.
int runHeadless(const CommandLine& options, const Replay* replay = nullptr);

// Loads every scene file under the scenes folder (and every template alone) headless, runs each
// for a few seconds, and reports one line per file, naming it: "ok   FILE" or "FAIL FILE: why".
// Goes on after a bad file. Returns the process exit code: 1 when any failed, or when the folder
// is missing, is not a folder or holds no scene file.
int checkScenes(const CommandLine& options);

inline constexpr double kDefaultSecondsLimit = 300.0;
