#pragma once

struct CommandLine;
struct Replay;

// Runs the game in a window: frames paced to the target frame rate, input from the window,
// drawn by the renderer. A run recorded or replayed ends with the headless run's result line,
// over the same state hash: a replay of it headless ends the same. A replay's input takes the
// place of the window's (which can still close it) and its frames' lengths that of the clock's.
// Returns the process exit code.
int runWindow(const CommandLine& options, const Replay* replay = nullptr);
