#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>

class Engine;

// Where the services keep their files: the game's data folder, which the app names at start
// (tests name a temporary one). Without one nothing is written, and the first attempt says so.
struct ServiceFiles {
    std::filesystem::path dataFolder;

    static ServiceFiles& of(Engine& engine);

    // Appends `record` as one line of JSON to the file `fileName` in the data folder. A failure
    // costs only that record: it is reported once per file and the game goes on.
    static void appendLine(
        Engine& engine, const std::string& fileName, const nlohmann::ordered_json& record);
    // The time now, in UTC, as "2026-12-24T10:51:32Z".
    static std::string timestamp();
};
