/*
 * Appends JSON records to files in the data folder, which is kept in the engine's session state,
 * and formats UTC times for them. An append opens the file anew and writes one line; a failure
 * goes to logOnce() rather than to the caller.
 */
#include "services/ServiceFiles.h"

#include "engine/Engine.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <fstream>

ServiceFiles& ServiceFiles::of(Engine& engine)
{
    return engine.sessionState<ServiceFiles>();
}

void ServiceFiles::appendLine(
    Engine& engine, const std::string& fileName, const nlohmann::ordered_json& record)
{
    const std::filesystem::path& folder = of(engine).dataFolder;
    std::string failure = fileName;
    if (folder.empty()) {
        failure += ": not written, the game has no data folder";
        engine.logOnce(failure);
        return;
    }
    const std::filesystem::path file = folder / fileName;
    std::ofstream out(file, std::ios::app);
    // A text from a scene file need not be UTF-8; it is kept with its bad bytes replaced.
    out << record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    // Forces the buffered line out so that the test below sees a failed write as well as a failed
    // open. Left to the destructor, a write error would pass unreported.
    out.flush();
    if (!out) {
        failure = file.string();
        failure += ": cannot be written; its records are dropped";
        engine.logOnce(failure);
    }
}

std::string ServiceFiles::timestamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
