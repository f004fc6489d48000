/*
 * Tests the main menu at two levels. The Menu helper builds a MenuController and its panels in
 * code over a temporary scenes folder, which lets a case choose saved progress and which stages
 * can be played. The ShippedMenu fixture loads the real menu scene and works it through its own
 * buttons, so it also covers the bindings in that scene. In both, a test first writes the saved
 * values to the store and then calls enter(), which sets the first-visit flag and runs a frame in
 * which the menu reads them. Results are read back from labels, panels, the store and the index of
 * the loaded scene.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/LabelText.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiLayout.h"
#include "frontend/ClickSound.h"
#include "frontend/MenuController.h"
#include "services/RatePrompt.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scenes folder of the test's own, so that each case says which stages have a scene file.
struct ScenesDir {
    ScenesDir()
    {
        // Counts the folders made in this process. Together with the process id it keeps apart
        // several menus in one test run and test programs running side by side.
        static int made = 0;
        path = fs::temp_directory_path()
            / ("longshot-menu-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        fs::create_directories(path);
    }
    ~ScenesDir()
    {
        // The form of remove_all that takes an error code does not throw when the file system
        // refuses, which matters in a destructor, where an exception would end the program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    void addStage(int stage) const
    {
        // Scene indices run two ahead of stages: stage 0 is scene2.json and stage 19 is
        // scene21.json. The tests that check the loaded index rely on the same offset.
        const int index = stage + 2;
        std::ofstream(path / ("scene" + std::to_string(index) + ".json"))
            << R"({"name": "stage )" << stage << R"(", "objects": []})";
    }

    fs::path path;
};

// The menu scene built in code: the controller, its panels, labels, picture and start button.
struct Menu {
    // By default only stage 0 has a scene file, so only that one can be started. Everything the
    // controller points at is connected here, before enter() runs its first frame, and the store
    // may still be filled in between.
    explicit Menu(std::initializer_list<int> builtStages = {0})
    {
        for (int stage : builtStages)
            dir.addStage(stage);
        Scene& scene = world.scene();
        SceneObject& root = scene.createObject("Menu");
        menu = &root.addBehaviour<MenuController>();
        menu->MainPanel = &scene.createObject("MainPanel", &root);
        // Left open, unlike the panels made through panel(), so that finding it shut after a first
        // visit shows that the controller closed it. It must exist before the labels, which are
        // created under it.
        mission = &scene.createObject("MissionPanel", &root);
        settings = &panel("SettingsPanel", root);
        upgrades = &panel("UpgradePanel", root);
        error = &panel("ErrorPanel", root);
        menu->MissionPanel = mission;
        menu->settingsPanel = settings;
        menu->upgradePanel = upgrades;
        menu->errorPanel = error;
        menu->title1Text = &label("Title1");
        menu->title2Text = &label("Title2");
        menu->subTitleText = &label("Subtitle");
        menu->descriptionText = &label("Description");
        menu->coinsText = &label("Coins");
        menu->LivesText = &label("Lives");
        image = &scene.createObject("StagePicture", mission).addBehaviour<UiImage>();
        // A marker no stage uses. A test that still finds "before" knows that the controller left
        // the picture alone.
        image->picture = ImageAsset {"before"};
        menu->titleImage = image;
        // The position in the list is the stage number, so the name of the picture shown tells
        // which stage it was taken for.
        for (int s = 0; s < LabelText::kStageCount; ++s)
            menu->titleImages.push_back(ImageAsset {"stage" + std::to_string(s)});
        start = &scene.createObject("StartButton", mission).addBehaviour<UiButton>();
        // Bound as a scene file would bind it, so start->click() passes through the button and its
        // interactable flag. The arrows get no binding here; the tests call their methods directly
        // and look only at the flags.
        start->onClick.push_back(
            BoundCall {menu, menu->behaviourClass().operation("startMission"), {}});
        menu->startButton = start;
        previous = &scene.createObject("PreviousButton", mission).addBehaviour<UiButton>();
        menu->previousButton = previous;
        next = &scene.createObject("NextButton", mission).addBehaviour<UiButton>();
        menu->nextButton = next;
    }

    SceneObject& panel(const std::string& name, SceneObject& root)
    {
        SceneObject& p = world.scene().createObject(name, &root);
        p.setActive(false);
        return p;
    }
    UiText& label(const std::string& name)
    {
        return world.scene().createObject(name, mission).addBehaviour<UiText>();
    }

    // Enters the menu as after the splash (first visit) or on the way back from a mission.
    void enter(bool firstVisit)
    {
        // The flag belongs to the engine and has to be set before the frame, because the
        // controller reads it when it starts and clears it again.
        LabelText::onStart(*world.engine) = firstVisit;
        world.frames(1);
    }
    std::string text(const Ref<UiText>& t) const { return t->text; }
    // A result of -1 means that the key was never written, which tells a value merely shown from
    // one that was saved.
    int stored(const char* key) const { return world.store.getInt(key, -1); }

    // Declared before the world, which is given its path. Members are destroyed in reverse order,
    // so the world is gone before its folder is deleted.
    ScenesDir dir;
    TestWorld world {dir.path.string()};
    MenuController* menu = nullptr;
    SceneObject* mission = nullptr;
    SceneObject* settings = nullptr;
    SceneObject* upgrades = nullptr;
    SceneObject* error = nullptr;
    UiImage* image = nullptr;
    UiButton* start = nullptr;
    UiButton* previous = nullptr;
    UiButton* next = nullptr;
};

TEST(MenuController, FreshInstallShowsStageZeroWithTheDefaultWalletAndLives)
{
    Menu m;
    m.enter(true);
    EXPECT_FALSE(m.mission->activeSelf());
    EXPECT_FALSE(m.world.store.hasKey("lives")) << "the start-up read of 6 is not written";

    // Opening the briefing is what fills the labels. A missing "lives" shows as 5 here, although
    // the read at start-up takes 6 for the same missing key.
    m.menu->Play();
    EXPECT_TRUE(m.mission->activeSelf());
    EXPECT_EQ(m.text(m.menu->title1Text), "First");
    EXPECT_EQ(m.text(m.menu->title2Text), "Blood");
    EXPECT_EQ(m.text(m.menu->subTitleText), "Find and Kill");
    EXPECT_EQ(m.text(m.menu->descriptionText), LabelText::Description()[0]);
    EXPECT_EQ(m.text(m.menu->coinsText), "100");
    EXPECT_EQ(m.text(m.menu->LivesText), "5");
    EXPECT_EQ(m.image->picture.name, "stage0");
    EXPECT_TRUE(m.start->interactable);

    // With nothing cleared, stage 0 is both the first and the last stage on offer. Neither arrow
    // moves, and a tap that does not move saves nothing.
    m.menu->previuosMission();
    m.menu->NextMission();
    EXPECT_EQ(m.menu->currentStage, 0);
    EXPECT_FALSE(m.world.store.hasKey("currentStage"));
}

TEST(MenuController, OnStartDecidesBetweenTheMainPageAndTheBriefing)
{
    // The flag decides which page opens, and it is down after either start, so the next entry
    // counts as a return from a mission unless it is raised again.
    for (bool firstVisit : {true, false}) {
        SCOPED_TRACE(firstVisit ? "after the splash" : "back from a mission");
        Menu m;
        m.world.store.setInt("levelCleared", 3);
        m.world.store.setInt("currentStage", 3);
        m.enter(firstVisit);
        EXPECT_FALSE(LabelText::onStart(*m.world.engine));
        EXPECT_EQ(m.mission->activeSelf(), !firstVisit);
        // The labels are still empty on the main page because they are filled only with the
        // briefing; stage 3 is the one called "The Hostage".
        EXPECT_EQ(m.text(m.menu->title2Text), firstVisit ? "" : "The Hostage");
    }
}

TEST(MenuController, LivesAreRefilledWithEnergyOnlyWhenNoneAreLeft)
{
    struct Case {
        int lives; // -1: never saved
        int energy;
        int storedAfter;
        const char* label;
    };
    // A stored count of zero or less becomes 5 plus the energy: 0 lives with energy 3 give 8.
    // Missing energy counts as 1, hence the 6, and negative lives are replaced, not added to. Two
    // lives stay two whatever the energy, and a count never saved is shown as 5 but not written.
    const Case cases[] = {
        {-1, -1, -1, "5"},
        {0, 3, 8, "8"},
        {0, -1, 6, "6"},
        {-2, 1, 6, "6"},
        {2, 5, 2, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lives " + std::to_string(c.lives) + " energy " + std::to_string(c.energy));
        Menu m;
        // Leaves the key out altogether instead of storing -1, which the controller would take for
        // a real, negative count.
        if (c.lives != -1)
            m.world.store.setInt("lives", c.lives);
        if (c.energy != -1)
            m.world.store.setInt("energy", c.energy);
        m.enter(false);
        EXPECT_EQ(m.stored("lives"), c.storedAfter);
        EXPECT_EQ(m.text(m.menu->LivesText), c.label);
    }
}

TEST(MenuController, ARefillCountsForAStartBeforeTheBriefingOpens)
{
    Menu m;
    m.world.store.setInt("lives", 0);
    m.world.store.setInt("energy", 2);
    m.enter(true);
    // The refill of 5 + 2 is saved when the menu starts, with the briefing still shut. The start
    // that follows spends one of the seven.
    EXPECT_EQ(m.stored("lives"), 7);
    m.menu->startMission();
    EXPECT_EQ(m.world.scene().index(), 2);
    EXPECT_EQ(m.stored("lives"), 6);
}

TEST(MenuController, BrowsingStaysWithinTheUnlockedStagesAndTheCatalogue)
{
    struct Case {
        int levelCleared;
        int stage;
        std::vector<bool> steps; // true: next, false: previous
        int expected;
    };
    // The upper limit is the smaller of the last cleared stage and 19, the end of the catalogue.
    // With 25 cleared, three steps on from 18 stop at 19. A stored stage beyond the catalogue can
    // still be left backwards: from 21, three steps lead over 20 and 19 to 18.
    const Case cases[] = {
        {3, 1, {true, true, true, true}, 3},
        {3, 3, {false, false, false, false, false}, 0},
        {3, 0, {false}, 0},
        {19, 19, {true}, 19},
        {21, 19, {true, true}, 19},
        {25, 18, {true, true, true}, 19},
        {21, 21, {false, false, false}, 18},
        {4, 2, {true, false, true}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            "cleared " + std::to_string(c.levelCleared) + " from " + std::to_string(c.stage));
        Menu m;
        m.world.store.setInt("levelCleared", c.levelCleared);
        m.world.store.setInt("currentStage", c.stage);
        m.enter(false);
        for (bool next : c.steps)
            next ? m.menu->NextMission() : m.menu->previuosMission();
        EXPECT_EQ(m.menu->currentStage, c.expected);
        // The stage is saved while browsing, without a mission being started, so the store has to
        // agree with the controller.
        EXPECT_EQ(m.stored("currentStage"), c.expected);
        EXPECT_EQ(m.text(m.menu->title1Text), LabelText::Title()[static_cast<size_t>(c.expected)]);
        EXPECT_EQ(m.image->picture.name, "stage" + std::to_string(c.expected));
    }
}

TEST(MenuController, TheArrowsAreGreyedWhereBrowsingStops)
{
    struct Case {
        int levelCleared;
        int stage;
        int nexts; // NextMission taps before looking
        bool previous;
        bool next;
    };
    // Previous is off only at stage 0. Next is on while the stage is below both the cleared level
    // and 19. In the row with 1 cleared and stage 5 stored, the way on is shut but the way back is
    // open. The rows with a tap check that the arrows are set again after a move, not just on
    // entry.
    const Case cases[] = {
        {0, 0, 0, false, false},
        {3, 0, 0, false, true},
        {3, 1, 0, true, true},
        {3, 3, 0, true, false},
        {3, 2, 1, true, false},
        {1, 5, 0, true, false},
        {19, 18, 0, true, true},
        {21, 19, 0, true, false},
        {25, 18, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cleared " + std::to_string(c.levelCleared) + " at " + std::to_string(c.stage)
            + " after " + std::to_string(c.nexts) + " next");
        Menu m;
        m.world.store.setInt("levelCleared", c.levelCleared);
        m.world.store.setInt("currentStage", c.stage);
        m.enter(false);
        for (int i = 0; i < c.nexts; ++i)
            m.menu->NextMission();
        EXPECT_EQ(m.previous->interactable, c.previous);
        EXPECT_EQ(m.next->interactable, c.next);
    }
}

TEST(MenuController, StartSpendsALifeAndLoadsTheStageScene)
{
    // Stage 19 gets a scene file as well, so the last stage can be started; its scene index is 19
    // + 2 = 21.
    Menu m {0, 19};
    m.world.store.setInt("levelCleared", 19);
    m.world.store.setInt("currentStage", 19);
    m.world.store.setInt("lives", 1);
    m.enter(false);
    // Goes through the button's binding. The single life left is enough to start and brings the
    // count to 0.
    EXPECT_TRUE(m.start->click());
    EXPECT_EQ(m.world.scene().index(), 21);
    EXPECT_EQ(m.stored("lives"), 0);
}

TEST(MenuController, StartDoesNothingWithoutLivesOrWithoutAStageToPlay)
{
    struct Case {
        const char* name;
        int stage;
        int lives; // stored before the briefing is read again
        bool interactable;
    };
    // Lack of lives leaves the button on and lets startMission refuse, whereas a stage that cannot
    // be played turns the button off. Stage 1 has no file in this folder, and 20 and 22 lie past
    // the last stage, 19.
    const Case cases[] = {
        {"no lives", 0, 0, true},
        {"negative lives", 0, -3, true},
        {"stage not built", 1, 4, false},
        {"campaign over", 20, 4, false},
        {"past the progression", 22, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m {0};
        m.world.store.setInt("levelCleared", std::max(c.stage, 0));
        m.world.store.setInt("currentStage", c.stage);
        m.enter(false);
        // Written after enter(), because a count of zero or less stored earlier would have been
        // refilled when the menu started. Play() then reads the store again.
        m.world.store.setInt("lives", c.lives);
        m.menu->Play();
        EXPECT_EQ(m.start->interactable, c.interactable);
        // Called directly and not through the button, so the method has to refuse by itself even
        // where the button is already off. An index of -1 is that of the scene built in code, so
        // no stage was loaded.
        m.menu->startMission();
        EXPECT_EQ(m.world.scene().index(), -1) << "the menu stays";
        EXPECT_EQ(m.stored("lives"), c.lives);
        EXPECT_TRUE(m.mission->activeSelf());
    }
}

TEST(MenuController, BriefingOfAStageWithoutASceneOrPastTheCatalogue)
{
    struct Case {
        int stage;
        const char* title1;
        std::string description;
        const char* picture;
        bool playable;
    };
    // A stage stored below 0 comes from a damaged store and reads as the first.
    const Case cases[] = {
        {1, "Assassin", LabelText::Description()[1] + "\n\n" + MenuController::kNotBuiltText,
            "stage1", false},
        {20, "Campaign", "", "before", false},
        {21, "Campaign", "", "before", false},
        {-4, "First", LabelText::Description()[0], "stage0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        Menu m {0};
        m.world.store.setInt("levelCleared", c.stage);
        m.world.store.setInt("currentStage", c.stage);
        m.enter(false);
        EXPECT_EQ(m.text(m.menu->title1Text), c.title1);
        // An empty description in the table means that the text is not checked, not that it has to
        // be empty.
        if (!c.description.empty()) {
            EXPECT_EQ(m.text(m.menu->descriptionText), c.description);
        }
        EXPECT_EQ(m.image->picture.name, c.picture);
        EXPECT_EQ(m.menu->stagePlayable(), c.playable);
    }
}

TEST(MenuController, AShortPictureListKeepsThePictureShown)
{
    Menu m;
    // Leaves pictures for stages 0 to 2. Going on to stage 3 must still change the stage, and must
    // not read past the end of the list.
    m.menu->titleImages.resize(3);
    m.world.store.setInt("levelCleared", 5);
    m.world.store.setInt("currentStage", 2);
    m.enter(false);
    EXPECT_EQ(m.image->picture.name, "stage2");
    m.menu->NextMission();
    EXPECT_EQ(m.menu->currentStage, 3);
    EXPECT_EQ(m.image->picture.name, "stage2");
}

TEST(MenuController, AStageStoredAbovePlayableDisablesStartAtOnce)
{
    Menu m;
    m.world.store.setInt("currentStage", 22);
    // On a first visit the briefing stays shut, so the button has to be set when the menu starts
    // and not only when its page is opened.
    m.enter(true);
    EXPECT_FALSE(m.start->interactable);
}

TEST(MenuController, EnteringTheMenuLetsTimeRunAgain)
{
    Menu m;
    // The scale is kept by the engine and not by the scene, so a zero set earlier is still there
    // when the menu starts. The controller must get its start even in a frame in which game time
    // stands still.
    m.world.engine->time().setTimeScale(0.0f);
    m.enter(true);
    EXPECT_EQ(m.world.engine->time().timeScale(), 1.0f);
}

TEST(MenuController, PanelButtonsShowAndHideTheirPanels)
{
    struct Case {
        const char* op;
        // A pointer to a member of Menu, since the panels belong to the Menu each case builds
        // later and do not exist yet when the table is made.
        SceneObject* Menu::*panel;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {"showSettings", &Menu::settings, false, true},
        {"showUpgrades", &Menu::upgrades, false, true},
        {"hideUpgrades", &Menu::upgrades, true, false},
        {"hideMission", &Menu::mission, true, false},
        {"hideError", &Menu::error, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        Menu m;
        m.enter(false);
        SceneObject& panel = *(m.*c.panel);
        // Puts the panel in the opposite state first; otherwise an operation that does nothing
        // could pass.
        panel.setActive(c.before);
        // Calls the operation by its name, as a binding in a scene does, so a renamed or
        // unregistered operation fails here too.
        EXPECT_TRUE(m.menu->object().callOn("MenuController", c.op));
        EXPECT_EQ(panel.activeSelf(), c.after);
    }
}

// An opener whose platform never manages to open a page.
class FailingUrlOpener : public UrlOpener {
protected:
    // The reason goes back through the error argument; the controller puts it at the end of its
    // log line.
    bool launch(const std::string&, std::string& error) override
    {
        error = "no browser";
        return false;
    }
};

TEST(MenuController, RateOpensTheGamesStorePageAndReportsAPageThatDidNotOpen)
{
    Menu m;
    m.enter(true);
    m.menu->rate();
    // A TestWorld comes with an opener that records addresses instead of opening them. The cast
    // gives access to that record and fails if another opener is installed.
    const auto* opener = dynamic_cast<const RecordingUrlOpener*>(&UrlOpener::of(*m.world.engine));
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(
        opener->opened(), std::vector<std::string> {"market://details?id=com.longshot.sniper"});

    // Replaces the recording opener, so its list has to be checked before this point and the
    // pointer to it not used again.
    UrlOpener::install(*m.world.engine, std::make_unique<FailingUrlOpener>());
    m.menu->rate();
    EXPECT_TRUE(m.world.logged("MenuController: the store page was not opened: no browser"));
}

// The shipped menu scene, driven through its own buttons as a player would.
struct ShippedMenu : ::testing::Test {
    // Each enter is a start of the menu, which counts towards the promotion and rating panels;
    // they stay shut here, so that a tap reaches the page it is aimed at.
    void enter(bool firstVisit)
    {
        for (const char* counter : {"promo_counter", "rate_counter", "gameOpenCounter"})
            w.store.setInt(counter, 0);
        // Must be set before the load, since the new menu reads it in its first frame. A test may
        // enter several times: the store keeps its values, but objects found earlier belong to the
        // scene that was replaced and must be looked up again.
        LabelText::onStart(*w.engine) = firstVisit;
        w.engine->loadScene(1);
        // If the scene did not load, the last line of the log is shown as the likely reason.
        ASSERT_EQ(w.scene().index(), 1) << (w.log.lines().empty() ? "" : w.log.lines().back());
        w.frames(1);
    }
    SceneObject& at(const std::string& path)
    {
        SceneObject* o = w.scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool click(const std::string& path)
    {
        // Presses the button directly, without a pointer, so a panel lying over it does not stop
        // the click. The result is false for a greyed button. The frame afterwards lets the
        // effects settle, such as the loading of a stage.
        const bool clicked = at(path).getBehaviour<UiButton>()->click();
        w.frames(1);
        return clicked;
    }
    std::string text(const std::string& path) { return at(path).getBehaviour<UiText>()->text; }
    // Asks whether the object and all its parents are active, so a page inside a shut panel does
    // not count as shown.
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }

    // Uses the scenes that ship with the game, so an object renamed in the menu scene breaks the
    // paths in these tests.
    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST_F(ShippedMenu, PlayOpensTheBriefingAndTheArrowsBrowse)
{
    // Opens stages 0 to 2, which is why the third tap on Next below finds the button greyed.
    w.store.setInt("levelCleared", 2);
    w.store.setInt("coins", 1234);
    enter(true);
    EXPECT_FALSE(shown("/Menu/MissionPanel"));
    ASSERT_TRUE(click("/Menu/MainPanel/PlayButton"));
    EXPECT_TRUE(shown("/Menu/MissionPanel"));
    EXPECT_EQ(text("/Menu/MissionPanel/Frame/Title1"), "First");
    EXPECT_EQ(text("/Menu/MissionPanel/Frame/Coins"), "1234");
    EXPECT_EQ(text("/Menu/MissionPanel/Frame/Lives"), "5");

    EXPECT_FALSE(
        at("/Menu/MissionPanel/Frame/PreviousButton").getBehaviour<UiButton>()->interactable);
    struct Step {
        const char* button;
        bool runs; // false: greyed, the last unlocked stage is shown
        int stage;
    };
    const Step steps[] = {{"NextButton", true, 1}, {"NextButton", true, 2},
        {"NextButton", false, 2}, {"PreviousButton", true, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button) + " to " + std::to_string(step.stage));
        // A greyed button reports false, and the labels, picture and saved stage must then be the
        // same as before the tap.
        ASSERT_EQ(click(std::string("/Menu/MissionPanel/Frame/") + step.button), step.runs);
        EXPECT_EQ(text("/Menu/MissionPanel/Frame/Title2"),
            LabelText::Title2()[static_cast<size_t>(step.stage)]);
        EXPECT_EQ(at("/Menu/MissionPanel/Frame/StagePicture").getBehaviour<UiImage>()->picture.name,
            "stage" + std::to_string(step.stage));
        EXPECT_EQ(w.store.getInt("currentStage", -1), step.stage);
    }

    ASSERT_TRUE(click("/Menu/MissionPanel/Frame/CloseButton"));
    EXPECT_FALSE(shown("/Menu/MissionPanel"));
}

// A panel opened over the main page covers it whole, drawn over it with an opaque backdrop,
// and takes every tap: a finger on one of the page's buttons runs nothing of the page's. With
// no panel up the same finger runs the button, so the taps do reach where they are aimed.
TEST_F(ShippedMenu, APanelCoversTheMainPageAndStopsItsTaps)
{
    const char* pageButtons[] = {"PlayButton", "UpgradesButton", "RateButton", "SettingsButton"};
    const char* panels[] = {nullptr, "/Menu/MissionPanel", "/Menu/SettingsPanel",
        "/Menu/UpgradePanel", "/Menu/PromoPanel", "/Menu/RatePanel", "/Menu/RatePromptPanel"};
    for (const char* panel : panels) {
        for (const char* button : pageButtons) {
            SCOPED_TRACE(std::string(panel ? panel : "no panel") + ", " + button);
            // The menu is loaded anew for each pair, which removes the previous probe and its
            // binding and closes the panel opened before.
            enter(true);
            if (panel)
                at(panel).setActive(true);
            w.frames(1);
            SceneObject& page = at(std::string("/Menu/MainPanel/") + button);
            // Adds a call of its own after the button's shipped ones. The journal then shows
            // whether the button ran, whatever the button itself does.
            Probe& probe = w.probe(page, button);
            page.getBehaviour<UiButton>()->onClick.push_back(
                BoundCall {&probe, probe.behaviourClass().operation("ping"), {}});
            const glm::ivec2 screen = w.engine->screenSize();
            // The target is worked out from the layout at the current screen size, so the finger
            // still meets the button when the scene moves it.
            const Rect r = UiLayout::rectOf(page, screen);
            const glm::vec2 centre {r.x + r.width / 2, r.y + r.height / 2};
            // Drops what was written while the scene was starting, so that only this tap is
            // counted.
            w.journal.clear();
            w.engine->input().fingerDown(1, centre);
            w.frames(1);
            w.engine->input().fingerUp(1, centre);
            w.frames(1);
            const auto ran
                = std::count(w.journal.begin(), w.journal.end(), std::string(button) + ":ping");
            // An exact count: without a panel the button has to run once, not twice.
            EXPECT_EQ(ran, panel ? 0 : 1);
            if (!panel)
                continue;

            // Stopping the taps is only half of it. The backdrop also has to hide the page, so it
            // must be fully opaque, reach from the first pixel to the last, and come later in the
            // drawing order.
            const UiImage* backdrop = at(panel).getBehaviour<UiImage>();
            ASSERT_NE(backdrop, nullptr);
            EXPECT_EQ(backdrop->color.a, 1.0f);
            const Rect covered = UiLayout::rectOf(at(panel), screen);
            EXPECT_TRUE(covered.contains(0, 0));
            EXPECT_TRUE(covered.contains(screen.x - 1.0f, screen.y - 1.0f));
            const std::vector<SceneObject*> order = UiInput::canvasOrder(w.scene());
            const auto drawn = [&](const SceneObject& o) {
                // The place in the canvas order: a higher number is drawn later and therefore lies
                // on top.
                return std::find(order.begin(), order.end(), &o) - order.begin();
            };
            EXPECT_GT(drawn(at(panel)), drawn(page));
        }
    }
}

TEST_F(ShippedMenu, StartPlaysABuiltStageAndRefusesOneThatIsNot)
{
    w.store.setInt("lives", 3);
    // A stage starts once its scene ships; until then its button stays off.
    for (int stage : {0, 1}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        w.store.setInt("levelCleared", 1);
        w.store.setInt("currentStage", stage);
        enter(false);
        // The expectation follows the files in the scenes folder, so the test stays valid when the
        // scene of a stage is added.
        const bool built = fs::exists(w.engine->sceneFile(stage + 2));
        // Read again for each stage, after the menu has started, because the stage before may have
        // spent a life.
        const int lives = w.store.getInt("lives", -1);
        EXPECT_EQ(click("/Menu/MissionPanel/Frame/StartButton"), built);
        EXPECT_EQ(w.scene().index(), built ? stage + 2 : 1);
        EXPECT_EQ(w.store.getInt("lives", -1), built ? lives - 1 : lives);
    }
}

TEST_F(ShippedMenu, SettingsToggleAndClose)
{
    enter(true);
    ASSERT_TRUE(click("/Menu/MainPanel/SettingsButton"));
    ASSERT_TRUE(shown("/Menu/SettingsPanel"));
    auto picture
        = [&](const char* path) { return at(path).getBehaviour<UiButton>()->picture.name; };
    // With nothing stored, both settings count as on.
    EXPECT_EQ(picture("/Menu/SettingsPanel/Frame/SoundButton"), "sound_on");
    EXPECT_EQ(picture("/Menu/SettingsPanel/Frame/FxButton"), "fx_on");
    auto* music = at("/Menu/MainPanel").getBehaviour<AudioEmitter>();
    EXPECT_TRUE(music->isPlaying());

    ASSERT_TRUE(click("/Menu/SettingsPanel/Frame/SoundButton"));
    ASSERT_TRUE(click("/Menu/SettingsPanel/Frame/FxButton"));
    EXPECT_EQ(picture("/Menu/SettingsPanel/Frame/SoundButton"), "sound_off");
    EXPECT_EQ(picture("/Menu/SettingsPanel/Frame/FxButton"), "fx_off");
    EXPECT_FALSE(music->isPlaying());
    // Turning effects off deactivates the object that plays the clicks, which is what keeps later
    // taps silent.
    EXPECT_FALSE(shown("/ClickSound"));
    EXPECT_EQ(w.store.getInt("sound", -1), 0);
    EXPECT_EQ(w.store.getInt("fx", -1), 0);

    ASSERT_TRUE(click("/Menu/SettingsPanel/Frame/CloseButton"));
    EXPECT_FALSE(shown("/Menu/SettingsPanel"));
}

TEST_F(ShippedMenu, UpgradesOpenAPanelThatCloses)
{
    // The panel is opened and closed with the scene's own buttons, so both bindings are tested.
    enter(true);
    ASSERT_TRUE(click("/Menu/MainPanel/UpgradesButton"));
    EXPECT_TRUE(shown("/Menu/UpgradePanel"));
    ASSERT_TRUE(click("/Menu/UpgradePanel/Frame/CloseButton"));
    EXPECT_FALSE(shown("/Menu/UpgradePanel"));
}

TEST_F(ShippedMenu, TheErrorPanelClosesWithItsButton)
{
    enter(true);
    // Only the purchases open it; they are not in the menu yet.
    at("/Menu/ErrorPanel").setActive(true);
    ASSERT_TRUE(click("/Menu/ErrorPanel/Frame/OkButton"));
    EXPECT_FALSE(shown("/Menu/ErrorPanel"));
}

TEST_F(ShippedMenu, RateUsOnTheMainPageOpensTheGamesStorePage)
{
    enter(true);
    // Here rate() is reached through the shipped binding, not by a call from the test.
    ASSERT_TRUE(click("/Menu/MainPanel/RateButton"));
    const auto* opener = dynamic_cast<const RecordingUrlOpener*>(&UrlOpener::of(*w.engine));
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(
        opener->opened(), std::vector<std::string> {"market://details?id=com.longshot.sniper"});
}

TEST_F(ShippedMenu, MusicStaysOffWhenSoundIsStoredOff)
{
    // Stored before the menu is loaded, so the music has to stay silent from the start and not be
    // stopped by a later toggle.
    w.store.setInt("sound", 0);
    enter(true);
    EXPECT_FALSE(at("/Menu/MainPanel").getBehaviour<AudioEmitter>()->isPlaying());
}

TEST_F(ShippedMenu, EveryButtonPlaysTheClick)
{
    struct Case {
        const char* button;
        const char* panel; // opened first, or null
        // The effects button's tap sounds as the setting it makes: it is heard turning them on.
        int fx = 1;
        // A page of the panel, shown after it opened, or null.
        const char* page = nullptr;
        // The rating prompt's buttons that wait for the player's stars.
        bool starsChosen = false;
    };
    const Case cases[] = {
        {"/Menu/MainPanel/PlayButton", nullptr},
        {"/Menu/MainPanel/UpgradesButton", nullptr},
        {"/Menu/MainPanel/RateButton", nullptr},
        {"/Menu/MainPanel/SettingsButton", nullptr},
        {"/Menu/MissionPanel/Frame/PreviousButton", "/Menu/MissionPanel"},
        {"/Menu/MissionPanel/Frame/NextButton", "/Menu/MissionPanel"},
        {"/Menu/MissionPanel/Frame/StartButton", "/Menu/MissionPanel"},
        {"/Menu/MissionPanel/Frame/CloseButton", "/Menu/MissionPanel"},
        {"/Menu/SettingsPanel/Frame/SoundButton", "/Menu/SettingsPanel"},
        {"/Menu/SettingsPanel/Frame/FxButton", "/Menu/SettingsPanel", 0},
        {"/Menu/SettingsPanel/Frame/InvertLookButton", "/Menu/SettingsPanel"},
        {"/Menu/SettingsPanel/Frame/FullScreenButton", "/Menu/SettingsPanel"},
        {"/Menu/SettingsPanel/Frame/FrameRateButton", "/Menu/SettingsPanel"},
        {"/Menu/SettingsPanel/Frame/LeftHandedButton", "/Menu/SettingsPanel"},
        {"/Menu/SettingsPanel/Frame/CloseButton", "/Menu/SettingsPanel"},
        {"/Menu/UpgradePanel/Frame/CloseButton", "/Menu/UpgradePanel"},
        {"/Menu/UpgradePanel/Frame/BreathTab", "/Menu/UpgradePanel"},
        {"/Menu/UpgradePanel/Frame/StabilityTab", "/Menu/UpgradePanel"},
        {"/Menu/UpgradePanel/Frame/EnergyTab", "/Menu/UpgradePanel"},
        {"/Menu/UpgradePanel/Frame/RiflesTab", "/Menu/UpgradePanel"},
        {"/Menu/UpgradePanel/Frame/BreathPage/BuyButton", "/Menu/UpgradePanel"},
        {"/Menu/UpgradePanel/Frame/StabilityPage/BuyButton", "/Menu/UpgradePanel", 1,
            "/Menu/UpgradePanel/Frame/StabilityPage"},
        {"/Menu/UpgradePanel/Frame/EnergyPage/BuyButton", "/Menu/UpgradePanel", 1,
            "/Menu/UpgradePanel/Frame/EnergyPage"},
        {"/Menu/UpgradePanel/Frame/RiflePage/PreviousButton", "/Menu/UpgradePanel", 1,
            "/Menu/UpgradePanel/Frame/RiflePage"},
        {"/Menu/UpgradePanel/Frame/RiflePage/NextButton", "/Menu/UpgradePanel", 1,
            "/Menu/UpgradePanel/Frame/RiflePage"},
        {"/Menu/UpgradePanel/Frame/RiflePage/EquipButton", "/Menu/UpgradePanel", 1,
            "/Menu/UpgradePanel/Frame/RiflePage"},
        {"/Menu/ErrorPanel/Frame/OkButton", "/Menu/ErrorPanel"},
        {"/Menu/PromoPanel/Frame/TryNowButton", "/Menu/PromoPanel"},
        {"/Menu/PromoPanel/Frame/LaterButton", "/Menu/PromoPanel"},
        {"/Menu/PromoPanel/Frame/NeverButton", "/Menu/PromoPanel"},
        {"/Menu/RatePanel/Frame/RateUsButton", "/Menu/RatePanel"},
        {"/Menu/RatePanel/Frame/LaterButton", "/Menu/RatePanel"},
        {"/Menu/RatePanel/Frame/NeverButton", "/Menu/RatePanel"},
        {"/Menu/RatePromptPanel/Frame/AskPage/Star1", "/Menu/RatePromptPanel"},
        {"/Menu/RatePromptPanel/Frame/AskPage/Star2", "/Menu/RatePromptPanel"},
        {"/Menu/RatePromptPanel/Frame/AskPage/Star3", "/Menu/RatePromptPanel"},
        {"/Menu/RatePromptPanel/Frame/AskPage/Star4", "/Menu/RatePromptPanel"},
        {"/Menu/RatePromptPanel/Frame/AskPage/Star5", "/Menu/RatePromptPanel"},
        {"/Menu/RatePromptPanel/Frame/AskPage/LaterButton", "/Menu/RatePromptPanel"},
        {"/Menu/RatePromptPanel/Frame/AskPage/FeedbackButton", "/Menu/RatePromptPanel", 1, nullptr,
            true},
        {"/Menu/RatePromptPanel/Frame/AskPage/RateButton", "/Menu/RatePromptPanel", 1, nullptr,
            true},
        {"/Menu/RatePromptPanel/Frame/FeedbackPage/TooHardButton", "/Menu/RatePromptPanel", 1,
            "/Menu/RatePromptPanel/Frame/FeedbackPage"},
        {"/Menu/RatePromptPanel/Frame/FeedbackPage/TooEasyButton", "/Menu/RatePromptPanel", 1,
            "/Menu/RatePromptPanel/Frame/FeedbackPage"},
        {"/Menu/RatePromptPanel/Frame/FeedbackPage/BugButton", "/Menu/RatePromptPanel", 1,
            "/Menu/RatePromptPanel/Frame/FeedbackPage"},
        {"/Menu/RatePromptPanel/Frame/FeedbackPage/MoreMissionsButton", "/Menu/RatePromptPanel", 1,
            "/Menu/RatePromptPanel/Frame/FeedbackPage"},
        {"/Menu/RatePromptPanel/Frame/FeedbackPage/CloseButton", "/Menu/RatePromptPanel", 1,
            "/Menu/RatePromptPanel/Frame/FeedbackPage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w.store.setInt("fx", c.fx);
        enter(true);
        if (c.panel)
            at(c.panel).setActive(true);
        // The star buttons pass their number as text, and four stars are enough to enable both the
        // feedback and the rate button.
        if (c.starsChosen)
            w.scene().findBehaviour<RatePrompt>()->chooseStars("4");
        w.frames(1);
        // Done after the frame in which the panel opened, so that nothing the panel sets up on
        // opening can hide the page again.
        if (c.page)
            at(c.page).setActive(true);
        // Without lives the start button stays in the menu, where its click can be heard.
        w.scene().findBehaviour<MenuController>()->lives = 0;
        const ClickSound* sound = at("/ClickSound").getBehaviour<ClickSound>();
        ASSERT_NE(sound, nullptr);
        // Not the fixture's click(), which would run a frame: the voice is checked straight after
        // the tap, before the sound can end or the scene change.
        ASSERT_TRUE(at(c.button).getBehaviour<UiButton>()->click());
        EXPECT_NE(sound->lastClick(), AudioMixer::kNoVoice);
        EXPECT_TRUE(w.engine->audio().playing(sound->lastClick()));
    }

    // The dimmed backdrops are buttons too, bound to nothing, so that taps stop at the panel.
    enter(true);
    // Guards the table itself. The buttons inside shut panels are counted too, and those without a
    // binding are left out, so adding a bound button to the scene fails here until it gets a row
    // of its own.
    size_t bound = 0;
    for (const UiButton* button : at("/Menu").getBehavioursInChildren<UiButton>())
        bound += button->onClick.empty() ? 0 : 1;
    EXPECT_EQ(bound, std::size(cases)) << "a bound button of the menu is missing from the table";
}

TEST_F(ShippedMenu, ClicksAreSilentWhileEffectsAreOff)
{
    w.store.setInt("fx", 0);
    enter(true);
    EXPECT_FALSE(shown("/ClickSound"));
    const ClickSound* sound = at("/ClickSound").getBehaviour<ClickSound>();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(click("/Menu/MainPanel/SettingsButton"));
    // No voice was ever started, which is stricter than finding that none is playing now.
    EXPECT_EQ(sound->lastClick(), AudioMixer::kNoVoice);

    // The tap that turns effects on is the first one heard.
    ASSERT_TRUE(at("/Menu/SettingsPanel/Frame/FxButton").getBehaviour<UiButton>()->click());
    EXPECT_TRUE(shown("/ClickSound"));
    EXPECT_TRUE(w.engine->audio().playing(sound->lastClick()));
}

TEST_F(ShippedMenu, TheSoundMarkOnTheSettingsButtonShowsWhetherTheMusicIsOn)
{
    const char* mark = "/Menu/MainPanel/SettingsButton/SoundOn";
    // A missing key means on, while 0 and 5 both mean off: a stored number other than zero is not
    // enough to turn the music on.
    for (int stored : {-1, 0, 5}) {
        SCOPED_TRACE("sound " + std::to_string(stored));
        if (stored == -1)
            w.store.deleteKey("sound");
        else
            w.store.setInt("sound", stored);
        enter(true);
        ASSERT_NE(w.scene().findPath(mark), nullptr);
        const auto* music = at("/Menu/MainPanel").getBehaviour<AudioEmitter>();
        EXPECT_EQ(shown(mark), stored == -1);
        EXPECT_EQ(music->isPlaying(), stored == -1);
        ASSERT_TRUE(click("/Menu/MainPanel/SettingsButton"));
        // Two taps pass through both states. After each of them the mark and the music have to
        // agree with what was saved, where 1 is on.
        for (int toggle = 0; toggle < 2; ++toggle) {
            ASSERT_TRUE(click("/Menu/SettingsPanel/Frame/SoundButton"));
            const bool on = w.store.getInt("sound", -1) == 1;
            EXPECT_EQ(shown(mark), on) << "after toggle " << toggle;
            EXPECT_EQ(music->isPlaying(), on) << "after toggle " << toggle;
        }
    }
}

TEST_F(ShippedMenu, ThePanelSwitcherShowsAndHidesTheMenusPanelsByName)
{
    struct Case {
        const char* op;
        std::vector<std::string> args;
        // MainPanel, MissionPanel, SettingsPanel, UpgradePanel, ErrorPanel
        std::vector<bool> shown;
    };
    // Each row starts from the main page alone. showPanel leaves it open, showPanelandHide shuts
    // just the panel named second, and showPanelandHideAllOther shuts the rest without being given
    // their names.
    const Case cases[] = {
        {"showPanel", {"UpgradePanel"}, {true, false, false, true, false}},
        {"showPanelandHide", {"ErrorPanel", "MainPanel"}, {false, false, false, false, true}},
        {"showPanelandHideAllOther", {"SettingsPanel"}, {false, false, true, false, false}},
        {"hidePanel", {"MainPanel"}, {false, false, false, false, false}},
    };
    const char* panels[] = {"/Menu/MainPanel", "/Menu/MissionPanel", "/Menu/SettingsPanel",
        "/Menu/UpgradePanel", "/Menu/ErrorPanel"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op + std::string(" ") + c.args[0]);
        enter(true);
        ASSERT_TRUE(at("/Menu").callOn("UIController", c.op, c.args));
        std::vector<bool> states;
        // Reads each panel's own flag, since that is what the operations switch.
        for (const char* panel : panels)
            states.push_back(at(panel).activeSelf());
        EXPECT_EQ(states, c.shown);
    }
}

} // namespace
