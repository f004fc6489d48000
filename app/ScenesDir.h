#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where the scene files are, when the command line does not say: beside the binary as it is
// installed (found from the binary's own path, so a moved prefix still works), then the source
// tree a build directory's binary was built from.
struct ScenesDir {
    // The binary's own path, from /proc/self/exe; empty where that cannot be read.
    std::filesystem::path executable;
    // The installed scenes' folder relative to the binary's folder.
    std::string installedRelative;
    std::string sourceTree;

    // The folders looked in, in order; the first that exists is used.
    std::vector<std::string> candidates() const;
    // `chosen` (from --scenes-dir) when it is given, as it is; else the first candidate that
    // exists; empty with `error` naming every folder looked in when none does.
    std::string find(const std::string& chosen, std::string& error) const;

    // The lookup of this running binary.
    static ScenesDir ofThisBinary();
};
