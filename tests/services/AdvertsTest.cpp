/*
 * Runs the adverts through real scenes and through the parts behind them: the service that decides
 * when an advert may show, the card it puts up, and the splash that starts the service. Most
 * mission tests build a Mission, which installs a recorder on the engine, loads the stage and then
 * plays by taps, keys and elapsed time. The recorder notes what the game asked for, while the card
 * found in the scene tells what the player sees. The interval between adverts and the countdown on
 * the card both run on unscaled time, so tests move that clock on during a pause. The service has
 * to be installed before the scene loads, and the record has to outlive the engine that holds the
 * service.
 */
#include "TestWorld.h"
#include "scenes/StageWorld.h"
#include <gtest/gtest.h>

#include "core/SaveKeys.h"
#include "engine/input/Key.h"
#include "engine/platform/AdvertService.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiLayout.h"
#include "frontend/SplashManager.h"
#include "services/AdvertCard.h"
#include "services/HouseAdvert.h"
#include "services/HouseAdvertService.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Screen = AdvertService::Screen;

// What the game asked of the advertising service.
struct AdvertCalls {
    // Each entry is the game id and the test mode flag, in the order of the calls.
    std::vector<std::pair<std::string, bool>> initialised;
    std::vector<Screen> shown;
};

// Writes down every call. Over the house service it passes them on; alone it is the test
// service, which always has an advert ready.
class RecordingAdverts : public AdvertService {
public:
    // Takes ownership of the house service. A null one turns the recorder into the test service.
    RecordingAdverts(AdvertCalls& calls, std::unique_ptr<AdvertService> house)
        : calls_(calls)
        , house_(std::move(house))
    { }

    void initialise(const std::string& gameId, bool testMode) override
    {
        // Noted before it is passed on, so the record holds the request whatever the house service
        // does with it.
        calls_.initialised.emplace_back(gameId, testMode);
        if (house_)
            house_->initialise(gameId, testMode);
    }
    // Not recorded, since asking whether an advert is ready is not a request to show one. Without
    // a house service the answer is yes each time.
    bool ready() override { return !house_ || house_->ready(); }
    void show(Screen screen) override
    {
        // The recorder puts nothing on the screen itself, so with the test service a call is
        // counted but no card appears.
        calls_.shown.push_back(screen);
        if (house_)
            house_->show(screen);
    }

private:
    // Held by reference: the record must live longer than the service.
    AdvertCalls& calls_;
    std::unique_ptr<AdvertService> house_;
};

// House installs the house service and initialises it. HouseNotInitialised installs the same
// service and leaves that call out, so it can be tested as never ready.
enum class Service { None, Test, House, HouseNotInitialised };

constexpr const char* kPauseButton = "/GameController/Canvas/PauseButton";
constexpr const char* kResumeButton = "/GameController/Canvas/PausePanel/ResumeButton";
constexpr float kRealFrame = 0.25f;

// Stage 0 as the player gets it, with the advertising service of the case, played through the
// screen: taps and keys go through the UI input.
struct Mission {
    // The order matters: install the service, initialise it if the case wants that, and only then
    // load the stage, so the mission finds the service in its final state.
    explicit Mission(Service service)
    {
        if (service != Service::None) {
            std::unique_ptr<AdvertService> house;
            if (service != Service::Test)
                house = std::make_unique<HouseAdvertService>(*world.engine);
            AdvertService::install(
                *world.engine, std::make_unique<RecordingAdverts>(calls, std::move(house)));
        }
        // Goes through the recorder, so this call is also the first entry in calls.initialised.
        if (service == Service::House)
            AdvertService::of(*world.engine)->initialise("1234567", false);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor. A failed load therefore lets the test run on.
        EXPECT_TRUE(loadStage(world, 2));
    }

    // Null when no card is up. A returned pointer is good only until the card closes or another
    // scene loads.
    HouseAdvert* card() { return world.scene().findBehaviour<HouseAdvert>(); }
    UiButton& button(const std::string& path)
    {
        return *world.scene().findPath(path)->getBehaviour<UiButton>();
    }
    // Works from the laid out rectangle, corner plus half the size, rounded to whole pixels. A
    // left edge of 10.2 with a width of 20 gives 20.2, so the tap lands at x 20.
    glm::vec2 centre(const SceneObject& o) const
    {
        const Rect r = UiLayout::rectOf(o, world.engine->screenSize());
        return glm::round(glm::vec2 {r.x + r.width / 2, r.y + r.height / 2});
    }
    // A frame runs after the finger goes down and another after it lifts, so the UI sees the two
    // as separate events. A tap thus costs two frames of game time.
    void tap(const glm::vec2& at)
    {
        world.engine->input().fingerDown(1, at);
        world.frames(1);
        world.engine->input().fingerUp(1, at);
        world.frames(1);
    }
    void tap(const UiButton& b) { tap(centre(b.object())); }
    void key(Key k)
    {
        world.engine->input().keyEvent(k, true);
        world.frames(1);
        world.engine->input().keyEvent(k, false);
        world.frames(1);
    }
    void pause() { tap(button(kPauseButton)); }
    void resume() { tap(button(kResumeButton)); }
    // Real time goes by in a pause, which holds the mission.
    void waitUntil(double unscaledTime)
    {
        // Steps in frames of 0.25 seconds, so it may stop a little past the target but never
        // before it. A target already reached runs no frame.
        while (world.engine->time().unscaledTime() < unscaledTime)
            world.engine->runFrame(kRealFrame);
    }
    double now() const { return world.engine->time().unscaledTime(); }
    // Closes the card, once it takes it, with the key.
    void closeCard()
    {
        // The extra frame of 0.25 seconds puts the key clearly after the moment the card becomes
        // closable. With no card up there is no wait, but Escape is still pressed.
        if (HouseAdvert* up = card())
            waitUntil(up->shownAt + HouseAdvert::kClosableAfter + kRealFrame);
        key(Key::Escape);
    }

    // Declared before world on purpose. Members are destroyed in reverse order, so the engine and
    // the recorder it holds go first and the recorder's reference to calls stays valid.
    AdvertCalls calls;
    TestWorld world {LONGSHOT_SCENES_DIR};
};

// Pauses three times in one mission. The house case stays far inside the three minutes, because
// only the first pause has a card to wait for, a little over three seconds.
TEST(AdsManager, EveryPauseWithAnAdvertReadyShowsOneAndTheHouseServiceWaitsThreeMinutes)
{
    struct Case {
        Service service;
        size_t adverts;
    };
    const Case cases[] = {{Service::Test, 3}, {Service::House, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service == Service::Test ? "test service" : "house service");
        Mission m(c.service);
        for (int i = 0; i < 3; ++i) {
            m.pause();
            ASSERT_TRUE(m.world.engine->time().paused());
            // The test service never makes a card, and the house service makes one only on the
            // first pause.
            EXPECT_EQ(m.card() != nullptr, c.service == Service::House && i == 0);
            m.closeCard();
            EXPECT_EQ(m.card(), nullptr);
            // The resume button can be reached only because the card has been closed first.
            m.resume();
            ASSERT_FALSE(m.world.engine->time().paused()) << "pause " << i;
        }
        // Builds c.adverts copies of Screen::Other, so this checks both the number of requests and
        // that a pause never asks as a failure screen.
        EXPECT_EQ(m.calls.shown, std::vector<Screen>(c.adverts, Screen::Other));
    }
}

TEST(HouseAdvertService, ShowsAgainOnlyThreeMinutesOfRealTimeAfterTheLastAdvert)
{
    struct Step {
        double after; // real seconds after the first advert
        const char* heading; // null: no advert
    };
    // Default store: rifles to buy, no upgrade affordable; the cards take turns.
    const Step steps[]
        = {{0, "IN THE RIFLE SHOP"}, {10, nullptr}, {179, nullptr}, {181, "NEXT MISSION"}};
    // The first pause brings up the rifle card. The next card is due for an upgrade, which this
    // store cannot afford, so the turn passes on to the next mission.
    Mission m(Service::House);
    m.pause();
    const double first = m.now();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        m.waitUntil(first + step.after);
        // Step 0 only looks at the card the pause above brought up. Later steps have to leave the
        // pause and enter it again to make a new request.
        if (step.after > 0) {
            // True at 10 seconds, when the first card is still up. It has long been closable by
            // then, so closing it adds no wait.
            if (m.card())
                m.closeCard();
            m.resume();
            m.pause();
        }
        HouseAdvert* up = m.card();
        // Fatal on a mismatch, so step.heading is not null where it is compared below.
        ASSERT_EQ(up != nullptr, step.heading != nullptr);
        if (up) {
            EXPECT_EQ(
                up->object().findPath("Card/Heading")->getBehaviour<UiText>()->text, step.heading);
        }
    }
}

// Covers three ways of having no advert: no service installed, one that was never initialised, and
// one still inside its interval. In each the result screen must come up as usual.
TEST(AdsManager, AResultScreenWithoutAnAdvertReadyShowsNoneAndSaysNothing)
{
    struct Case {
        const char* name;
        Service service;
        bool advertJustShown;
    };
    const Case cases[] = {
        {"no service", Service::None, false},
        {"house service never initialised", Service::HouseNotInitialised, false},
        {"house service within three minutes", Service::House, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mission m(c.service);
        if (c.advertJustShown) {
            m.pause();
            m.closeCard();
            m.resume();
        }
        // Taken after the optional first advert, so it is 1 in the last case and 0 in the others.
        // The test then looks for no change rather than for zero.
        const size_t shown = m.calls.shown.size();
        const std::vector<std::string> logBefore = m.world.log.lines();
        m.world.center().PostNotification(nullptr, "CivilianKilled");
        // Gives the result screen time to appear after the failure. The next line makes sure it
        // did, or the missing card would prove nothing.
        m.world.seconds(2.5f);
        ASSERT_TRUE(mission(m.world).resultShown());
        EXPECT_EQ(m.card(), nullptr);
        // The recorder counts calls to show, so an unchanged count means the game asked ready()
        // and then did not call show at all.
        EXPECT_EQ(m.calls.shown.size(), shown);
        EXPECT_EQ(m.world.log.lines(), logBefore);
    }
}

// After an advert over the failure screen the next one that would be ready is held back.
TEST(AdsManager, TheAdvertAfterOneOverTheFailureScreenIsHeldBack)
{
    struct Case {
        const char* outcome;
        Screen screen;
        bool shownAtThreeMinutes;
    };
    const Case cases[] = {
        {"CivilianKilled", Screen::Failure, false},
        {"escaped", Screen::Failure, false},
        {"success", Screen::Other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        Mission m(Service::House);
        // Read before the mission ends, so it is a little earlier than the advert itself. The
        // three spare seconds added further down make up for that.
        const double resultAt = m.now();
        // Success has no notification here. It is reached by raising the kill count to its target,
        // while both failures are posted by name.
        if (std::string(c.outcome) == "success")
            mission(m.world).criminalsKilled = mission(m.world).criminalsToKill;
        else
            m.world.center().PostNotification(nullptr, c.outcome);
        m.world.seconds(2.5f);
        ASSERT_NE(m.card(), nullptr);
        EXPECT_EQ(m.calls.shown, std::vector<Screen> {c.screen});

        // The next mission.
        ASSERT_TRUE(loadStage(m.world, 2));
        m.pause();
        EXPECT_EQ(m.card(), nullptr) << "within three minutes";
        // The advert came within the 2.5 seconds run after resultAt, so three seconds on top of
        // the interval are enough to be past it.
        m.waitUntil(resultAt + HouseAdvertService::kSecondsBetweenAdverts + 3.0);
        m.resume();
        m.pause();
        // After a failure this request is the one held back, though the interval is over. After a
        // success it gets its card.
        EXPECT_EQ(m.card() != nullptr, c.shownAtThreeMinutes);
        m.resume();
        m.pause();
        // Holding back costs a single request, so after a failure this one shows. After a success
        // the card seen above was never closed and is still the one found here.
        EXPECT_NE(m.card(), nullptr) << "the request after";
    }
}

// The card covers everything under it: a tap anywhere runs nothing beneath, and its close
// button counts down three seconds of real time before a tap or Escape takes it away.
TEST(HouseAdvert, TakesEveryTapAndClosesOnlyAfterThreeSeconds)
{
    enum class CloseBy { Tap, Escape };
    for (CloseBy by : {CloseBy::Tap, CloseBy::Escape}) {
        SCOPED_TRACE(by == CloseBy::Tap ? "tap" : "Escape");
        Mission m(Service::House);
        m.pause();
        HouseAdvert* card = m.card();
        ASSERT_NE(card, nullptr);
        // Belongs to the card, so it must not be touched once the card has gone.
        UiButton& close = *card->closeButton;
        struct Moment {
            double at; // real seconds after it came up
            const char* label;
        };
        // The label is the time left rounded up: at 0.3 seconds 2.7 remain and it reads 3, at 1.2
        // it reads 2 from 1.8, at 2.4 it reads 1 from 0.6. A frame's overshoot of up to 0.25
        // seconds does not change these.
        for (const Moment& moment : {Moment {0.3, "3"}, Moment {1.2, "2"}, Moment {2.4, "1"}}) {
            SCOPED_TRACE(moment.at);
            m.waitUntil(card->shownAt + moment.at);
            EXPECT_EQ(close.label, moment.label);
            // Tries the covered button, the close button and the key in turn, none of which may
            // have an effect yet.
            m.tap(m.button(kResumeButton));
            m.tap(close);
            m.key(Key::Escape);
            // Compares the pointer, so the same card must still be up.
            ASSERT_EQ(m.card(), card);
            EXPECT_TRUE(m.world.engine->time().paused()) << "the resume button is covered";
        }
        m.waitUntil(card->shownAt + HouseAdvert::kClosableAfter);
        // Runs one frame past the limit before the label is read.
        m.world.frames(1);
        EXPECT_EQ(close.label, "X");
        if (by == CloseBy::Tap)
            m.tap(close);
        else
            m.key(Key::Escape);
        EXPECT_EQ(m.card(), nullptr);
        // The tap or key that closes the card must not also reach the pause panel beneath.
        EXPECT_TRUE(m.world.engine->time().paused()) << "closing resumes nothing";
        m.resume();
        EXPECT_FALSE(m.world.engine->time().paused()) << "the pause panel takes taps again";
    }
}

// The card's own canvas goes over every other one, however high a scene sorts its own.
TEST(HouseAdvert, LiesOverTheHighestCanvasOfTheScene)
{
    TestWorld w;
    SceneObject& top = w.scene().createObject("Top");
    top.addBehaviour<UiCanvas>().sortOrder = 40;
    Probe& under = w.probe(top, "under");
    auto& button = top.addBehaviour<UiButton>();
    button.onClick.push_back(BoundCall {&under, under.behaviourClass().operation("ping"), {}});
    // Used directly, without installing it on the engine. Declared after the world, so it is
    // destroyed while the engine still exists.
    HouseAdvertService house(*w.engine);
    house.initialise("1234567", false);
    ASSERT_TRUE(house.ready());
    house.show(Screen::Other);
    w.frames(1);
    const glm::vec2 middle {640, 360};
    w.engine->input().fingerDown(1, middle);
    w.frames(1);
    w.engine->input().fingerUp(1, middle);
    w.frames(1);
    EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "under:ping"), 0);
    // Shows that the card was really there, and that a tap in its middle did not close it. Without
    // this the empty journal could mean there was no card.
    EXPECT_NE(w.scene().findBehaviour<HouseAdvert>(), nullptr);
}

// Starts once from the splash and once from a stage. Only the first may initialise the service,
// and it must pass on its own game id with test mode off.
TEST(SplashManager, InitialisesTheAdvertsOnceWithItsGameIdAndOnlyFromTheSplash)
{
    struct Case {
        int scene;
        size_t initialisations;
    };
    for (const Case& c : {Case {0, 1}, Case {2, 0}}) {
        SCOPED_TRACE(c.scene);
        // Outlives the world declared next, as the recorder keeps a reference to it.
        AdvertCalls calls;
        TestWorld w {LONGSHOT_SCENES_DIR};
        AdvertService::install(*w.engine, std::make_unique<RecordingAdverts>(calls, nullptr));
        w.engine->loadScene(c.scene);
        ASSERT_EQ(w.scene().index(), c.scene);
        w.frames(1);
        const SplashManager* splash = w.scene().findBehaviour<SplashManager>();
        // Copied now, because the splash is gone by the time the menu has loaded. The stage has no
        // splash, hence the null check.
        const std::string gameId = splash ? splash->gameId : "";
        // Runs two seconds beyond the splash, long enough for the menu to follow and for a second
        // initialisation to be noticed.
        w.seconds(SplashManager::kSplashSeconds + 2.0f);
        ASSERT_EQ(calls.initialised.size(), c.initialisations);
        if (c.initialisations) {
            EXPECT_TRUE(SplashManager::isGameId(gameId)) << gameId;
            EXPECT_EQ(calls.initialised[0], std::make_pair(gameId, false));
            EXPECT_EQ(w.scene().index(), 1) << "the menu followed";
        }
    }
}

// The refused ids include one digit too few, one too many, a letter in the middle, and a space
// before six digits, which makes seven characters but not seven digits.
TEST(SplashManager, AGameIdThatIsNotSevenDigitsIsRefusedAtLoad)
{
    struct Case {
        const char* fields;
        bool loads;
    };
    // Each text is pasted into the component's JSON after its type, which is why a field starts
    // with a comma.
    const Case cases[] = {
        {R"(, "gameId": "4075519")", true},
        {"", false},
        {R"(, "gameId": "")", false},
        {R"(, "gameId": "407551")", false},
        {R"(, "gameId": "40755190")", false},
        {R"(, "gameId": "40a5519")", false},
        {R"(, "gameId": " 407551")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        TestWorld w;
        const std::string scene
            = std::string(R"({"name": "splash", "objects": [{"name": "Splash", "components": [)")
            + R"({"type": "SplashManager")" + c.fields + "}]}]}";
        if (c.loads) {
            w.loadText(scene);
            continue;
        }
        const std::string message = w.refusal(scene);
        // The refusal must let an author find the mistake: the scene, the object, the field and
        // the rule it breaks.
        for (const char* part : {"test.json", "Splash", "gameId", "seven digits"})
            EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    }
}

// The choice starts at the kind whose turn it is and goes on to the next that has something to
// offer, in the order rifle shop, upgrade, next stage and round again.
TEST(AdvertCard, IsChosenFromWhatTheStoreSays)
{
    using Kind = AdvertCard::Kind;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stored;
        Kind first;
        std::optional<Kind> kind; // empty: nothing to show
        const char* line;
    };
    // With 300 coins the first upgrade can just be bought, with 299 it cannot and the turn passes
    // to the next stage. With 599 coins and breath at level 2 the next breath level is too dear,
    // so stability is offered for 300.
    const Case cases[] = {
        {"fresh store", {}, Kind::RifleShop, Kind::RifleShop,
            "Semi-automatic marksman rifle: 2000 coins"},
        {"rifle 1 owned", {{"gun1", 1}}, Kind::RifleShop, Kind::RifleShop,
            "Heavy anti-materiel rifle: 4000 coins"},
        {"every rifle owned, 100 coins", {{"gun1", 1}, {"gun2", 1}}, Kind::RifleShop,
            Kind::NextStage, "First Blood"},
        {"exactly the breath price", {{"coins", 300}}, Kind::Upgrade, Kind::Upgrade,
            "BREATH to level 2 for 300 coins"},
        {"breath too dear, stability not", {{"coins", 599}, {"breath", 2}}, Kind::Upgrade,
            Kind::Upgrade, "STABILITY to level 2 for 300 coins"},
        {"only energy", {{"coins", 900}, {"breath", 4}, {"stability", 4}, {"energy", 3}},
            Kind::Upgrade, Kind::Upgrade, "ENERGY to level 4 for 900 coins"},
        {"one coin short", {{"coins", 299}}, Kind::Upgrade, Kind::NextStage, "First Blood"},
        {"stage 5", {{"currentStage", 5}}, Kind::NextStage, Kind::NextStage, "Heart Shot"},
        {"campaign done: round to the shop", {{"currentStage", 20}}, Kind::NextStage,
            Kind::RifleShop, "Semi-automatic marksman rifle: 2000 coins"},
        {"nothing at all", {{"currentStage", 20}, {"gun1", 1}, {"gun2", 1}, {"coins", 0}},
            Kind::RifleShop, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // Keys a case does not name keep the store's defaults.
        for (const auto& [key, value] : c.stored)
            w.store.setInt(key, value);
        const std::optional<AdvertCard> card = AdvertCard::choose(w.store, c.first);
        // Fatal on a mismatch, so card and c.kind are both set, or both empty, from here on.
        ASSERT_EQ(card.has_value(), c.kind.has_value());
        if (!card)
            continue;
        EXPECT_EQ(card->kind, *c.kind);
        EXPECT_EQ(card->line, c.line);
        EXPECT_FALSE(card->picture.empty());
    }
}

} // namespace
