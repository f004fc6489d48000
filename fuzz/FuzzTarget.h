#pragma once

#include "FuzzInputs.h"

#include "app/GameRegistry.h"
#include "engine/scene/BehaviourRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// What the libFuzzer mains share. A broken promise ends the run as a crash does, so libFuzzer
// keeps the input that broke it.
inline int verdict(const FuzzOutcome& outcome)
{
    if (!outcome.broken.empty()) {
        std::fprintf(stderr, "fuzz: %s\n", outcome.broken.c_str());
        std::abort();
    }
    return 0;
}

// A folder of this process's own under the temporary folder: fuzzers may run side by side.
inline std::filesystem::path scratchFolder(const std::string& target)
{
    std::string name = "longshot-fuzz-";
    name += target;
    name += "-";
    name += std::to_string(getpid());
    return std::filesystem::temp_directory_path() / name;
}

// Every class a shipped scene may name, registered once for the process.
struct GameClasses {
    GameClasses() { registerAllBehaviours(registry); }

    BehaviourRegistry registry;
};
