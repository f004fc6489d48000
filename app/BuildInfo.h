#pragma once

#include <string_view>

// What the build was made from and where it installs its data, fixed when the build is
// configured (BuildInfo.cpp is written by CMake).
struct BuildInfo {
    // project(VERSION) of the top CMakeLists.txt.
    static std::string_view version();
    // `git describe --always --dirty` of the source tree; "unknown" outside git.
    static std::string_view commit();
    // The installed scenes' folder relative to the installed binary's, e.g. "../share/longshot".
    static std::string_view installedScenesDir();
};
