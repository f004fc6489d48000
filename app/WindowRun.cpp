#include "app/WindowRun.h"

#include "app/CommandLine.h"

int runWindow(const CommandLine&) { return 1; }
