/*
 * Takes the rating prompt of the shipped menu through its pages and checks what each way out
 * leaves behind: events in the analytics file, a topic in the feedback file, a store page opened,
 * and the keys that decide whether it asks again. Each start adds one to a stored count of
 * openings, and the prompt comes up once that count reaches a limit that LATER moves on. Stars are
 * only a choice until the player goes on with rating or feedback. The last test feeds the prompt
 * bad texts and bad settings from a scene of its own.
 */
#include "ServicesFixture.h"

#include "services/AnalyticsManager.h"
#include "services/RatePrompt.h"

#include <nlohmann/json.hpp>

namespace {

constexpr const char* kPrompt = "/Menu/RatePromptPanel";
constexpr const char* kAsk = "/Menu/RatePromptPanel/Frame/AskPage/";
constexpr const char* kFeedback = "/Menu/RatePromptPanel/Frame/FeedbackPage/";

struct RatePromptInTheMenu : ShippedMenuStarts {
    // The analytics events so far, each as "name value".
    std::vector<std::string> events() const
    {
        std::vector<std::string> sent;
        for (const std::string& line : data.lines(AnalyticsManager::kFileName)) {
            const nlohmann::json event = nlohmann::json::parse(line);
            // An event keeps its value under a parameter that has the event's own name, so the
            // name is also the key. Numbers are written with dump and texts without their quotes.
            const nlohmann::json& value = event["parameters"][event["name"].get<std::string>()];
            sent.push_back(event["name"].get<std::string>() + " "
                + (value.is_string() ? value.get<std::string>() : value.dump()));
        }
        return sent;
    }
    void startUntilAsked()
    {
        // The start below adds one and makes it 5, the first opening that asks. The ASSERT after
        // it returns only from this helper, so the calling test runs on if it fails.
        w.store.setInt("gameOpenCounter", 4);
        start();
        ASSERT_TRUE(shown(kPrompt));
    }
};

TEST_F(RatePromptInTheMenu, EveryStartCountsOneOpeningOfTheGame)
{
    for (int s = 1; s <= 3; ++s) {
        start();
        EXPECT_EQ(stored("gameOpenCounter"), s);
    }
}

// LATER moves the next question five openings on from the one it was tapped at. Leaving the prompt
// without tapping anything puts nothing off, so it returns at the next opening.
TEST_F(RatePromptInTheMenu, ItAsksFromTheFifthOpeningAndLaterPutsItOffFiveMore)
{
    struct Start {
        bool asked;
        bool later = false; // the player taps LATER
    };
    // Put off at opening 5, it asks again at 10. Nothing is tapped there, so it asks at 11 too,
    // and LATER then moves it to 16.
    const Start starts[] = {{false}, {false}, {false}, {false}, {true, true}, {false}, {false},
        {false}, {false}, {true}, {true, true}, {false}, {false}, {false}, {false}, {true}};
    int postponed = 0;
    for (size_t s = 0; s < std::size(starts); ++s) {
        SCOPED_TRACE("opening " + std::to_string(s + 1));
        start();
        ASSERT_EQ(shown(kPrompt), starts[s].asked);
        if (starts[s].asked) {
            EXPECT_TRUE(shown(std::string(kAsk) + "Heading"));
            EXPECT_FALSE(shown(std::string(kFeedback) + "Heading"));
        }
        if (!starts[s].later)
            continue;
        ASSERT_TRUE(click(std::string(kAsk) + "LaterButton"));
        ++postponed;
        EXPECT_FALSE(shown(kPrompt));
        // The index s starts at 0, so the opening is s + 1. At opening 5 this gives 4 + 1 + 5 =
        // 10.
        EXPECT_EQ(stored("remindRating"), static_cast<int>(s) + 1 + 5);
    }
    EXPECT_EQ(events(), std::vector<std::string>(postponed, "rate_type Rate later"));
    EXPECT_EQ(stored("isAppRated"), -1);
}

// Goes through four ways out in one world. Three of them count as rated and end the asking, while
// putting it off does not, even with stars chosen.
TEST_F(RatePromptInTheMenu, EveryWayOutReportsTheStarsAndHowThePlayerLeft)
{
    struct Case {
        const char* what;
        std::vector<std::string> taps; // under the prompt's frame
        std::vector<std::string> events;
        bool rated;
        const char* feedback; // the topic kept, or null
    };
    // The stars reported are those chosen last, so Star5 followed by Star3 gives 3. With LATER the
    // chosen star is not reported at all.
    const Case cases[] = {
        {"rate in the store", {"AskPage/Star4", "AskPage/RateButton"},
            {"rate_app 4", "rate_type Rated and open Google Play"}, true, nullptr},
        {"send a topic", {"AskPage/Star2", "AskPage/FeedbackButton", "FeedbackPage/TooHardButton"},
            {"rate_app 2", "rate_type Rated and send Feedback"}, true, "too hard"},
        {"close after rating",
            {"AskPage/Star5", "AskPage/Star3", "AskPage/FeedbackButton",
                "FeedbackPage/CloseButton"},
            {"rate_app 3", "rate_type Rated and close"}, true, nullptr},
        {"put off after choosing stars", {"AskPage/Star1", "AskPage/LaterButton"},
            {"rate_type Rate later"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder and one store, so files and keys from the case before are
        // removed first. Otherwise a rated game would never ask again.
        for (const char* file : {AnalyticsManager::kFileName, RatePrompt::kFeedbackFile})
            std::filesystem::remove(data.path / file);
        w.store.deleteKey("isAppRated");
        w.store.deleteKey("remindRating");
        // The opener keeps its list over the cases, so only the growth is compared.
        const size_t opened = opener->opened().size();
        startUntilAsked();
        for (const std::string& tap : c.taps)
            ASSERT_TRUE(click("/Menu/RatePromptPanel/Frame/" + tap)) << tap;
        EXPECT_FALSE(shown(kPrompt));
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(stored("isAppRated"), c.rated ? 1 : -1);
        // The last tap decides the way out. Only the rate button may open a store page.
        const bool toStore = c.taps.back() == "AskPage/RateButton";
        ASSERT_EQ(opener->opened().size(), opened + (toStore ? 1 : 0));
        if (toStore) {
            EXPECT_EQ(opener->opened().back(), storeLink(kApplicationId));
        }
        const std::vector<std::string> kept = data.lines(RatePrompt::kFeedbackFile);
        ASSERT_EQ(kept.size(), c.feedback ? 1u : 0u);
        if (c.feedback) {
            const nlohmann::json record = nlohmann::json::parse(kept[0]);
            EXPECT_EQ(record["topic"], c.feedback);
            // The one case that sends a topic chose two stars, hence the fixed number.
            EXPECT_EQ(record["stars"], 2);
        }
        // Long after any reminder: only a rated game is not asked.
        w.store.setInt("gameOpenCounter", 100);
        start();
        // The count is now past 100 and so past the reminder too, which leaves the rating as the
        // only reason not to ask.
        EXPECT_EQ(shown(kPrompt), !c.rated);
    }
}

// Before a star is chosen the rate and feedback buttons refuse the click. Choosing one enables
// both and lights the stars up to it.
TEST_F(RatePromptInTheMenu, RateAndFeedbackWaitForStars)
{
    startUntilAsked();
    EXPECT_FALSE(click(std::string(kAsk) + "RateButton"));
    EXPECT_FALSE(click(std::string(kAsk) + "FeedbackButton"));
    const RatePrompt& prompt = *w.scene().findBehaviour<RatePrompt>();
    for (int star = 1; star <= 5; ++star) {
        const std::string path = std::string(kAsk) + "Star" + std::to_string(star);
        EXPECT_EQ(at(path).getBehaviour<UiButton>()->picture.name, "star_off");
    }
    ASSERT_TRUE(click(std::string(kAsk) + "Star3"));
    EXPECT_EQ(prompt.chosenStars(), 3);
    for (int star = 1; star <= 5; ++star) {
        const std::string path = std::string(kAsk) + "Star" + std::to_string(star);
        // With star 3 chosen, stars 1 to 3 are on and 4 and 5 go off.
        EXPECT_EQ(
            at(path).getBehaviour<UiButton>()->picture.name, star <= 3 ? "star_on" : "star_off")
            << star;
    }
    EXPECT_TRUE(at(std::string(kAsk) + "RateButton").getBehaviour<UiButton>()->interactable);
    EXPECT_TRUE(at(std::string(kAsk) + "FeedbackButton").getBehaviour<UiButton>()->interactable);
    EXPECT_TRUE(events().empty()) << "a star is not a rating until the player goes on";
}

// If the store page fails to open, the player has not left the prompt: it stays up, the game
// counts as not rated, and LATER still works.
TEST_F(RatePromptInTheMenu, AStorePageThatDoesNotOpenKeepsThePromptUp)
{
    UrlOpener::install(*w.engine, std::make_unique<FailingUrlOpener>());
    startUntilAsked();
    ASSERT_TRUE(click(std::string(kAsk) + "Star5"));
    ASSERT_TRUE(click(std::string(kAsk) + "RateButton"));
    // A second try must not report the five stars again, which the list of events below checks.
    ASSERT_TRUE(click(std::string(kAsk) + "RateButton"));
    EXPECT_TRUE(shown(kPrompt));
    EXPECT_EQ(stored("isAppRated"), -1);
    EXPECT_TRUE(w.logged("RatePrompt: the store page was not opened: no browser"));
    ASSERT_TRUE(click(std::string(kAsk) + "LaterButton"));
    EXPECT_EQ(events(), (std::vector<std::string> {"rate_app 5", "rate_type Rate later"}))
        << "the stars are reported once";
}

TEST(RatePrompt, BadTextsFromTheSceneNeverBreakThePrompt)
{
    TestWorld w;
    // The prompt needs five star buttons but not five different ones, so one button is named five
    // times. The object is inactive, and the test calls its methods directly.
    w.loadText(R"({"objects": [{"name": "Prompt", "active": false, "components": [
        {"type": "RatePrompt", "stars": ["/S", "/S", "/S", "/S", "/S"]}]},
        {"name": "S", "components": [{"type": "UiButton"}]}]})");
    RatePrompt& prompt = *w.scene().findPath("/Prompt")->getBehaviour<RatePrompt>();
    // One below and one above the range, a negative number, and texts that are not whole numbers.
    // "3x" must be refused and not read as 3, and the choice stays at 0.
    for (const char* count : {"0", "6", "-1", "3x", ""}) {
        prompt.chooseStars(count);
        EXPECT_EQ(prompt.chosenStars(), 0) << count;
        EXPECT_TRUE(w.logged(
            std::string("RatePrompt: chooseStars takes 1 to 5 stars, not \"") + count + "\""));
    }
    // A topic that is not UTF-8 is kept with its bad bytes replaced.
    DataFolder data;
    ServiceFiles::of(*w.engine).dataFolder = data.path;
    prompt.sendFeedback("bad \xff topic");
    const std::vector<std::string> kept = data.lines(RatePrompt::kFeedbackFile);
    ASSERT_EQ(kept.size(), 1u);
    // The byte 0xff cannot occur in UTF-8. It becomes the replacement character U+FFFD, whose
    // three bytes are ef bf bd, so the line can still be parsed.
    EXPECT_EQ(nlohmann::json::parse(kept[0])["topic"], "bad \xef\xbf\xbd topic");

    EXPECT_NE(w.refusal(R"({"objects": [{"name": "P", "components": [{"type": "RatePrompt"}]}]})")
                  .find("/P [RatePrompt]: stars: must name the five star buttons"),
        std::string::npos);
    // The stars are in order here, so the refusal can only be about the interval, which must be at
    // least 1.
    EXPECT_NE(w.refusal(R"({"objects": [{"name": "S", "components": [{"type": "UiButton"}]},
        {"name": "P", "components": [{"type": "RatePrompt", "stars": ["/S", "/S", "/S", "/S", "/S"],
         "remindEvery": 0}]}]})")
                  .find("/P [RatePrompt]: remindEvery: must be at least 1"),
        std::string::npos);
}

} // namespace
