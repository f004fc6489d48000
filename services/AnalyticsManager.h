#pragma once

#include <array>
#include <string>
#include <string_view>

class Engine;

// The rating prompt's reports to the analytics service, which keeps them on the machine: each
// event is a line of "analytics.jsonl" in the data folder, {"time", "name", "parameters"}. Only
// the values the game defines are sent; anything else is dropped with a line in the log.
class AnalyticsManager {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr int kFewestStars = 1;
    static constexpr int kMostStars = 5;
    // How the player left the rating prompt.
    static constexpr std::string_view kRateLater = "Rate later";
    static constexpr std::string_view kRatedAndClose = "Rated and close";
    static constexpr std::string_view kRatedAndOpenStore = "Rated and open Google Play";
    static constexpr std::string_view kRatedAndSendFeedback = "Rated and send Feedback";
    static constexpr std::array<std::string_view, 4> kRateTypes {
        kRateLater, kRatedAndClose, kRatedAndOpenStore, kRatedAndSendFeedback};

    // The stars the player confirmed: event "rate_app" with "rate_app" → stars.
    static void ReportRateApp(Engine& engine, int stars);
    // How the player left the prompt: event "rate_type" with "rate_type" → type.
    static void ReportRateType(Engine& engine, const std::string& type);
};
