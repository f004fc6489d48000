/*
 * Checks the two values the rating prompt reports and records the valid ones. A report ends either
 * in sendCustomEvent, which appends a line to the events file, or in drop, which writes to the log
 * and leaves that file alone.
 */
#include "services/AnalyticsManager.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "services/ServiceFiles.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The analytics service: one custom event with its parameters, a line of the events file.
void sendCustomEvent(Engine& engine, const char* name, nlohmann::ordered_json parameters)
{
    // The ordered type keeps the keys as inserted, time first; the plain json type would sort them
    // by name.
    nlohmann::ordered_json event;
    event["time"] = ServiceFiles::timestamp();
    event["name"] = name;
    event["parameters"] = std::move(parameters);
    ServiceFiles::appendLine(engine, AnalyticsManager::kFileName, event);
}

void drop(Engine& engine, const char* name, const std::string& value)
{
    std::string line = "AnalyticsManager: dropped \"";
    line += name;
    line += "\" with ";
    line += value;
    line += ", a value the game does not send";
    engine.log().write(line);
}

} // namespace

void AnalyticsManager::ReportRateApp(Engine& engine, int stars)
{
    if (stars < kFewestStars || stars > kMostStars) {
        drop(engine, "rate_app", std::to_string(stars));
        return;
    }
    nlohmann::ordered_json parameters;
    parameters["rate_app"] = stars;
    sendCustomEvent(engine, "rate_app", std::move(parameters));
}

void AnalyticsManager::ReportRateType(Engine& engine, const std::string& type)
{
    if (std::find(kRateTypes.begin(), kRateTypes.end(), type) == kRateTypes.end()) {
        // Dumped as JSON so that quotes and line breaks are escaped and the log entry stays on one
        // line. The replace handler is needed because the default one throws on invalid UTF-8.
        drop(engine, "rate_type",
            nlohmann::json(type).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    }
    nlohmann::ordered_json parameters;
    parameters["rate_type"] = type;
    sendCustomEvent(engine, "rate_type", std::move(parameters));
}
