/*
 * Checks the analytics file, which takes one JSON object per line, by reporting ratings and
 * reading the file back. Accepted values must add exactly one line, refused ones none, and each
 * refusal leaves one line in the log. The fixture points the engine's data folder at a temporary
 * one, so that must happen before the first report. The last test takes the folder away and
 * expects the game to lose its events and nothing else.
 */
#include "ServicesFixture.h"

#include "services/AnalyticsManager.h"

#include <nlohmann/json.hpp>

namespace {

struct Analytics : ::testing::Test {
    Analytics() { ServiceFiles::of(*w.engine).dataFolder = data.path; }
    std::vector<nlohmann::json> events() const
    {
        // Reads the whole file again on each call. The parser throws on a line that is not valid
        // JSON, so a broken line fails the test by itself.
        std::vector<nlohmann::json> parsed;
        for (const std::string& line : data.lines(AnalyticsManager::kFileName))
            parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }

    DataFolder data;
    TestWorld w;
};

TEST_F(Analytics, FourStarsAreOneRateAppLine)
{
    AnalyticsManager::ReportRateApp(*w.engine, 4);
    const std::vector<nlohmann::json> sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["name"], "rate_app");
    EXPECT_EQ(sent[0]["parameters"], nlohmann::json({{"rate_app", 4}}));
    EXPECT_TRUE(sent[0]["parameters"]["rate_app"].is_number_integer());
    const std::string time = sent[0]["time"];
    // Compares only the length with a sample time, as the clock's value is not known to the test.
    EXPECT_EQ(time.size(), std::string("2026-12-24T10:51:32Z").size()) << time;
    EXPECT_EQ(time.back(), 'Z');
}

TEST_F(Analytics, OnlyTheGamesValuesAreSent)
{
    struct Case {
        int stars; // 0 with a type
        const char* type;
        bool sent;
    };
    // Stars count from 1 to 5. A type must match one of four texts exactly: a small first letter,
    // a trailing space or a stray byte is enough to drop it.
    const Case cases[] = {
        {1, nullptr, true},
        {5, nullptr, true},
        {0, nullptr, false},
        {6, nullptr, false},
        {-4, nullptr, false},
        {0, "Rate later", true},
        {0, "Rated and close", true},
        {0, "Rated and open Google Play", true},
        {0, "Rated and send Feedback", true},
        {0, "rate later", false},
        {0, "Rate later ", false},
        {0, "", false},
        {0, "{\"name\": \"x\"}\n", false},
        {0, "Rate later\xff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            c.type ? std::string("type \"") + c.type + "\"" : "stars " + std::to_string(c.stars));
        // The cases share one file and one log, so each compares against the sizes it found.
        const size_t before = events().size();
        const size_t logged = w.log.lines().size();
        if (c.type)
            AnalyticsManager::ReportRateType(*w.engine, c.type);
        else
            AnalyticsManager::ReportRateApp(*w.engine, c.stars);
        const std::vector<nlohmann::json> sent = events();
        ASSERT_EQ(sent.size(), before + (c.sent ? 1 : 0));
        EXPECT_EQ(w.log.lines().size(), logged + (c.sent ? 0 : 1)) << "a drop is one line";
        if (!c.sent)
            continue;
        const nlohmann::json expected = c.type ? nlohmann::json({{"rate_type", c.type}})
                                               : nlohmann::json({{"rate_app", c.stars}});
        EXPECT_EQ(sent.back()["name"], c.type ? "rate_type" : "rate_app");
        EXPECT_EQ(sent.back()["parameters"], expected);
    }
}

// Three reports are made with no data folder and three with a folder whose parents do not exist.
// Each world logs once, not once per report.
TEST_F(Analytics, AFolderThatCannotBeWrittenCostsOnlyTheEventsAndOneLine)
{
    for (const bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder ? "a folder that is not there" : "no folder");
        TestWorld other;
        if (withFolder)
            ServiceFiles::of(*other.engine).dataFolder = data.path / "gone" / "deeper";
        for (int stars = 1; stars <= 3; ++stars)
            AnalyticsManager::ReportRateApp(*other.engine, stars);
        EXPECT_EQ(other.log.lines().size(), 1u);
        EXPECT_NE(other.log.lines().front().find("analytics.jsonl"), std::string::npos);
    }
    // The events lost by the other worlds must not turn up in the fixture's own folder either.
    EXPECT_TRUE(events().empty());
}

} // namespace
