#pragma once

struct CommandLine;

// Runs the game in a window: frames paced to the target frame rate, input from the window,
// drawn by the renderer. Returns the process exit code.
int runWindow(const CommandLine& options);
