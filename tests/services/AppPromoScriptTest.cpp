/*
 * Plays the menu from start to start and checks on which ones the promotion and rating panels
 * open. The counters live in the store, so they carry over while the scene is loaded anew. A start
 * that opens the promotion does not count towards the rating, which makes the two rhythms depend
 * on each other. The first tests use the shipped menu and its buttons, the later ones a small
 * scene whose settings are written into its JSON.
 */
#include "ServicesFixture.h"

#include "services/AppPromoScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace {

constexpr const char* kPromo = "/Menu/PromoPanel";
constexpr const char* kRate = "/Menu/RatePanel";

// Which panel each start in [first, last] opens.
struct Rhythm {
    // Both sets hold start numbers counted from 1, not counter values.
    std::set<int> promotion;
    std::set<int> rating;
};

// Carries on from the starts already made, so first must be the number of the next start. The
// numbers only select the expectation and do not set a counter.
void expectRhythm(ShippedMenuStarts& m, int first, int last, const Rhythm& expected)
{
    for (int s = first; s <= last; ++s) {
        SCOPED_TRACE("start " + std::to_string(s));
        m.start();
        EXPECT_EQ(m.shown(kPromo), expected.promotion.count(s) == 1);
        EXPECT_EQ(m.shown(kRate), expected.rating.count(s) == 1);
    }
}

using AppPromoScriptInTheMenu = ShippedMenuStarts;

// The promotion opens on each third start. The rating opens on each third of the rest: starts 1, 2
// and 4 bring its counter to 3, then 5, 7 and 8 to 6. Six of twenty starts go to the promotion,
// which leaves 14 counted.
TEST_F(AppPromoScriptInTheMenu, WithTheDefaultsThePanelsKeepTheirRhythmOverTwentyStarts)
{
    expectRhythm(*this, 1, 20, {{3, 6, 9, 12, 15, 18}, {4, 8, 13, 17}});
    EXPECT_EQ(stored("promo_counter"), 20);
    EXPECT_EQ(stored("rate_counter"), 14) << "the starts that opened the promotion do not count";
}

// The button sets the counter back to 0 at start 3, so the fifth start after it is 8 and the tenth
// 13. The rating, still on every third counted start, moves to 7 because start 6 no longer opens
// the promotion.
TEST_F(AppPromoScriptInTheMenu, PromoNeverSlowsThePromotionToEveryFifthStart)
{
    expectRhythm(*this, 1, 3, {{3}, {}});
    ASSERT_TRUE(click("/Menu/PromoPanel/Frame/NeverButton"));
    EXPECT_FALSE(shown(kPromo));
    EXPECT_EQ(stored("promo_never"), 1);
    EXPECT_EQ(stored("promo_counter"), 0);
    expectRhythm(*this, 4, 13, {{8, 13}, {4, 7, 11}});
    EXPECT_TRUE(opener->opened().empty());
}

TEST_F(AppPromoScriptInTheMenu, TheLaterButtonsOnlyClose)
{
    expectRhythm(*this, 1, 3, {{3}, {}});
    ASSERT_TRUE(click("/Menu/PromoPanel/Frame/LaterButton"));
    EXPECT_FALSE(shown(kPromo));
    expectRhythm(*this, 4, 4, {{}, {4}});
    ASSERT_TRUE(click("/Menu/RatePanel/Frame/LaterButton"));
    EXPECT_FALSE(shown(kRate));
    expectRhythm(*this, 5, 9, {{6, 9}, {8}});
    // Reads -1 where nothing has been stored, so LATER leaves no trace and the rhythm goes on as
    // before.
    EXPECT_EQ(stored("promo_never"), -1);
    EXPECT_EQ(stored("rate_never"), -1);
    EXPECT_TRUE(opener->opened().empty());
}

TEST_F(AppPromoScriptInTheMenu, RateUsOpensTheGamesPageAndEndsTheRatingPanel)
{
    expectRhythm(*this, 1, 4, {{3}, {4}});
    ASSERT_TRUE(click("/Menu/RatePanel/Frame/RateUsButton"));
    EXPECT_FALSE(shown(kRate));
    EXPECT_EQ(opener->opened(), std::vector<std::string> {storeLink(kApplicationId)});
    EXPECT_EQ(stored("rate_done"), 1);
    // Kept to show that the counter stands still from here on, though the promotion keeps its
    // rhythm.
    const int counted = stored("rate_counter");
    expectRhythm(*this, 5, 20, {{6, 9, 12, 15, 18}, {}});
    EXPECT_EQ(stored("rate_counter"), counted) << "a rated game counts no more starts";
}

TEST_F(AppPromoScriptInTheMenu, RateNeverSlowsTheRatingPanel)
{
    expectRhythm(*this, 1, 4, {{3}, {4}});
    ASSERT_TRUE(click("/Menu/RatePanel/Frame/NeverButton"));
    EXPECT_EQ(stored("rate_never"), 1);
    // The count begins again, and from now on it takes five counted starts instead of three.
    EXPECT_EQ(stored("rate_counter"), 0);
    // Counted starts 5, 7, 8, 10, 11 make the fifth at 11.
    expectRhythm(*this, 5, 11, {{6, 9}, {11}});
}

TEST_F(AppPromoScriptInTheMenu, TryNowOpensThePromotedGamesPage)
{
    expectRhythm(*this, 1, 3, {{3}, {}});
    ASSERT_TRUE(click("/Menu/PromoPanel/Frame/TryNowButton"));
    EXPECT_FALSE(shown(kPromo));
    EXPECT_EQ(
        opener->opened(), std::vector<std::string> {"market://details?id=com.longshot.arctic"});
    EXPECT_EQ(stored("promo_never"), -1) << "nothing is stored";
}

TEST_F(AppPromoScriptInTheMenu, AStorePageThatDoesNotOpenLeavesTheGameUnrated)
{
    // Takes the place of the fixture's recording opener, so this test looks at the log and not at
    // opener.
    UrlOpener::install(*w.engine, std::make_unique<FailingUrlOpener>());
    expectRhythm(*this, 1, 4, {{3}, {4}});
    ASSERT_TRUE(click("/Menu/RatePanel/Frame/RateUsButton"));
    // The panel closes although the page failed to open. What stays open is the rating itself.
    EXPECT_FALSE(shown(kRate));
    EXPECT_EQ(stored("rate_done"), -1);
    EXPECT_TRUE(w.logged("AppPromoScript: the store page was not opened: no browser"));
    // The counter goes on from 3: starts 5, 7 and 8 bring it to 6, so the panel is back at 8.
    expectRhythm(*this, 5, 8, {{6}, {8}});
}

// A scene of its own for the settings the shipped menu leaves at their defaults.
struct PromoScene {
    // Pastes settings as raw JSON fields behind the panel paths, adding the comma itself. They
    // must be given without a leading or trailing one.
    explicit PromoScene(const std::string& settings)
        : text(
            R"({"objects": [{"name": "PromoPanel", "active": false}, {"name": "RatePanel", "active": false},
            {"name": "Promo", "components": [{"type": "AppPromoScript", "promoPanel": "/PromoPanel",
             "ratePanel": "/RatePanel")"
            + std::string(settings.empty() ? "" : ", ") + settings + "}]}]}")
    { }
    // Loads the scene again in the same world, so the store and its counters survive from one
    // start to the next.
    void start()
    {
        w.loadText(text);
        w.frames(1);
    }
    AppPromoScript& script() { return *w.scene().findBehaviour<AppPromoScript>(); }
    bool shown(const char* path) { return w.scene().findPath(path)->activeSelf(); }

    std::string text;
    TestWorld w;
};

// Both choices are stored beforehand. With no promotion opening, none of the twelve starts is left
// out of the rating's count, so both counters reach 12.
TEST(AppPromoScript, WithoutReappearanceNeverEndsARhythmButItsStartsAreStillCounted)
{
    PromoScene p(R"("isRateReappearAfterNever": false, "isPromoReappearAfterNever": false)");
    p.w.store.setInt("rate_never", 1);
    p.w.store.setInt("promo_never", 1);
    for (int s = 1; s <= 12; ++s) {
        SCOPED_TRACE("start " + std::to_string(s));
        p.start();
        EXPECT_FALSE(p.shown("/PromoPanel"));
        EXPECT_FALSE(p.shown("/RatePanel"));
    }
    EXPECT_EQ(p.w.store.getInt("rate_counter", -1), 12);
    EXPECT_EQ(p.w.store.getInt("promo_counter", -1), 12);
}

TEST(AppPromoScript, APromotionWithoutAGoodIdentifierOpensNothingAndSaysWhy)
{
    struct Case {
        const char* id;
        const char* logged; // the start of the line
    };
    const Case cases[] = {
        {"", "AppPromoScript: no promoted game is set"},
        {"com.game;reboot", "AppPromoScript: the store page was not opened: refused"},
        {"com.game x", "AppPromoScript: the store page was not opened: refused"},
        {"game", "AppPromoScript: the store page was not opened: refused"},
        {"com.2game", "AppPromoScript: the store page was not opened: refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.id + "\"");
        // The dump quotes and escapes the identifier, so a case cannot break the scene's JSON.
        PromoScene p("\"PromoGooglePlayBundleId\": " + nlohmann::json(c.id).dump());
        auto recording = std::make_unique<RecordingUrlOpener>(p.w.log);
        // The engine owns the opener after the move. The reference stays valid because the object
        // itself does not move and p outlives its use.
        const RecordingUrlOpener& opener = *recording;
        UrlOpener::install(*p.w.engine, std::move(recording));
        // The next start makes this 3 and so opens the promotion at once.
        p.w.store.setInt("promo_counter", 2);
        p.start();
        ASSERT_TRUE(p.shown("/PromoPanel"));
        for (int tap = 0; tap < 2; ++tap) {
            // Called on the script and not through a button, so the second call works although the
            // panel is already closed.
            p.script().TryNow();
            EXPECT_FALSE(p.shown("/PromoPanel"));
        }
        EXPECT_TRUE(opener.opened().empty());
        // Counts the lines that begin with the expected text, since rfind from position 0 can
        // match only at the start.
        const auto saying = std::count_if(p.w.log.lines().begin(), p.w.log.lines().end(),
            [&](const std::string& line) { return line.rfind(c.logged, 0) == 0; });
        EXPECT_EQ(saying, *c.id ? 2 : 1) << "a refusal is told each tap, a missing game once";
    }
}

TEST(AppPromoScript, AFrequencyBelowOneIsRefusedWhenTheSceneLoads)
{
    for (const char* field : {"promoNormalFrequency", "promoNeverFrequency", "rateNormalFrequency",
             "rateNeverFrequency"}) {
        for (int value : {0, -3}) {
            SCOPED_TRACE(std::string(field) + " " + std::to_string(value));
            std::string setting = "\"";
            setting.append(field).append("\": ").append(std::to_string(value));
            PromoScene p(setting);
            const std::string error = p.w.refusal(p.text);
            EXPECT_NE(error.find("test.json"), std::string::npos) << error;
            std::string expected = "/Promo [AppPromoScript]: ";
            // The message must give the object, the component and the field, so the bad setting
            // can be found from it alone.
            expected.append(field).append(": must be at least 1");
            EXPECT_NE(error.find(expected), std::string::npos) << error;
        }
    }
    // One is the lowest value allowed and opens the promotion on the very first start.
    PromoScene fine(R"("promoNormalFrequency": 1, "rateNeverFrequency": 1)");
    fine.start();
    EXPECT_TRUE(fine.shown("/PromoPanel")) << "every start is a multiple of 1";
}

} // namespace
