/*
 * Runs the menu, splash, settings and mission panel behaviours in a TestWorld and checks what they
 * leave behind: active flags, stored settings, playing voices, pending delayed calls and log
 * lines. The order matters throughout: settings go into the store and references are set first,
 * then a frame runs so that the behaviours start, and only then does a test act and check. Small
 * tests build their objects by hand, while worlds given LONGSHOT_SCENES_DIR use the shipped scenes
 * and templates. Mission, Settings and Panels are fixtures whose constructors do this setup. Rows
 * that are separate cases get a new world, so nothing stored by one reaches the next.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/GameController.h"
#include "core/LabelText.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "frontend/ClickSound.h"
#include "frontend/GameCompletePanelAnimController.h"
#include "frontend/MainPanelController.h"
#include "frontend/SettingsPanel.h"
#include "frontend/SplashManager.h"
#include "frontend/TakeObject.h"
#include "frontend/UIController.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// True when a log line begins with the given text. A reverse search limited to position 0 can
// match only at the front, so text found further along a line does not count.
bool anyLogLine(const TestWorld& w, const std::string& start)
{
    return std::any_of(w.log.lines().begin(), w.log.lines().end(),
        [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// Counts the lines with this prefix, for tests that must tell one request from a repeated one.
long logLinesStarting(const TestWorld& w, const std::string& start)
{
    return std::count_if(w.log.lines().begin(), w.log.lines().end(),
        [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// Adds a looping emitter but does not start it, so a test can see whether the code under test
// does. The loop keeps isPlaying() from turning false merely because the clip ran out.
AudioEmitter& music(SceneObject& on)
{
    auto& emitter = on.addBehaviour<AudioEmitter>();
    emitter.clip = SoundClip {"menu music"};
    emitter.loop = true;
    return emitter;
}

TEST(MainPanelController, BackgroundSoundFollowsTheStoredSetting)
{
    struct Case {
        int sound; // -1: never saved
        bool on;
    };
    // Only 1 or a missing key means on. The row with 5 shows that other non-zero numbers count as
    // off.
    for (const Case& c : {Case {-1, true}, Case {1, true}, Case {0, false}, Case {5, false}}) {
        SCOPED_TRACE("sound " + std::to_string(c.sound));
        TestWorld w;
        // For -1 the key is left out of the store, so the row exercises the default and not a
        // stored -1.
        if (c.sound != -1)
            w.store.setInt("sound", c.sound);
        SceneObject& panel = w.scene().createObject("MainPanel");
        auto& controller = panel.addBehaviour<MainPanelController>();
        AudioEmitter& emitter = music(panel);
        SceneObject& marker = w.scene().createObject("Sound");
        // The marker starts in the opposite state to the expected one, so the check passes only if
        // the controller changed it.
        marker.setActive(!c.on);
        controller.sound = &marker;
        // The controller acts in this first frame, so the stored value, the emitter and the marker
        // must all be in place before it.
        w.frames(1);
        EXPECT_EQ(marker.activeSelf(), c.on);
        EXPECT_EQ(emitter.isPlaying(), c.on);
    }
}

TEST(MainPanelController, WithoutItsReferencesItStillStartsTheMusicAndItsHook)
{
    TestWorld w;
    SceneObject& panel = w.scene().createObject("MainPanel");
    panel.addBehaviour<MainPanelController>();
    AudioEmitter& emitter = music(panel);
    w.frames(1);
    EXPECT_TRUE(emitter.isPlaying());
    // The hook is a delayed call: still waiting after one frame and gone within the next second.
    // The controller's sound reference is left unset here, which must stop neither the music nor
    // the hook.
    EXPECT_GT(w.scene().pendingDelayedCalls(), 0u);
    w.seconds(1);
    EXPECT_EQ(w.scene().pendingDelayedCalls(), 0u);
    // An empty queue shows only that the call is no longer waiting. The log check adds that
    // nothing was reported under this prefix on the way.
    EXPECT_FALSE(anyLogLine(w, "DelayedCall:"));
}

TEST(GameCompletePanelAnimController, SchedulesItsHookWhenThePanelStarts)
{
    TestWorld w;
    SceneObject& panel = w.scene().createObject("ResultPanel");
    // Switched off before the behaviour is added, so the first frame finds the panel inactive and
    // must not start it.
    panel.setActive(false);
    panel.addBehaviour<GameCompletePanelAnimController>();
    w.frames(1);
    EXPECT_EQ(w.scene().pendingDelayedCalls(), 0u) << "an inactive panel has not started";
    panel.setActive(true);
    w.frames(1);
    EXPECT_GT(w.scene().pendingDelayedCalls(), 0u);
    // Half a second past the delay leaves room for frame steps that do not land exactly on it.
    w.seconds(GameCompletePanelAnimController::kDelay + 0.5f);
    EXPECT_EQ(w.scene().pendingDelayedCalls(), 0u);
    EXPECT_FALSE(anyLogLine(w, "DelayedCall:"));
}

// The mission template alone, as every stage has it.
struct Mission {
    // sound: the stored background sound setting, -1 for none.
    explicit Mission(int sound = -1)
    {
        // Must come before the load, because the behaviours that read the setting start in the
        // frame below.
        if (sound != -1)
            w.store.setInt("sound", sound);
        // The scene is one instance of the template, named GameController, which is why the paths
        // in these tests begin with /GameController.
        w.loadText(
            R"({"name": "mission", "objects": [{"template": "mission", "name": "GameController"}]})");
        w.frames(1);
    }
    // Finds an object by its full path. A missing one is reported with its path, but the result is
    // dereferenced either way, so callers must pass a path that the template has.
    SceneObject& at(const std::string& path)
    {
        SceneObject* o = w.scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    // The initializer here runs before the constructor's body, so the store is ready when the body
    // writes to it.
    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST(GameCompletePanelAnimController, TheMissionsResultPanelRunsItsHookTwoSecondsAfterItOpens)
{
    Mission m;
    // Nothing is waiting beforehand, so the single call counted later can only come from opening
    // the panel.
    EXPECT_EQ(m.w.scene().pendingDelayedCalls(), 0u);
    // The heart rule opens the result panel at once, with no delay of its own.
    m.w.center().PostNotification(nullptr, "heartMissed");
    // No frame has run since the post: the notification reaches its observers inside the call
    // itself.
    ASSERT_TRUE(m.at("/GameController/Canvas/ResultPanel").activeSelf());
    // The panel has only been made active so far. It takes a frame for its behaviour to start and
    // schedule the hook.
    m.w.frames(1);
    EXPECT_EQ(m.w.scene().pendingDelayedCalls(), 1u) << "the panel's hook is scheduled";
    // Looks at both sides of the delay: 0.1 s short of it the call is still waiting, and the 0.2 s
    // below carry the clock 0.1 s past it.
    m.w.seconds(GameCompletePanelAnimController::kDelay - 0.1f);
    EXPECT_EQ(m.w.scene().pendingDelayedCalls(), 1u);
    m.w.seconds(0.2f);
    EXPECT_EQ(m.w.scene().pendingDelayedCalls(), 0u);
    EXPECT_FALSE(anyLogLine(m.w, "DelayedCall:"));
}

// Background sound off: neither the mission nor the menu it may lead to starts a sound of its
// own, so every voice playing is a click.
struct QuietMission : Mission {
    QuietMission()
        : Mission(0)
    { }
    // Asks the engine's audio and not an object of the scene, so a click still counts after the
    // scene it was made in has been replaced.
    size_t voices() { return w.engine->audio().voiceCount(); }
};

TEST(ClickSound, EveryMissionButtonPlaysTheClickHeardInTheSceneItLeadsTo)
{
    struct Case {
        const char* button;
        const char* panel; // opened first, or null
        int scene; // after the tap: -1 the mission, 1 the menu
    };
    const Case cases[] = {
        {"/GameController/Canvas/PauseButton", nullptr, -1},
        {"/GameController/Canvas/ResultPanel/NextButton", "/GameController/Canvas/ResultPanel", 1},
        {"/GameController/Canvas/PausePanel/ResumeButton", "/GameController/Canvas/PausePanel", -1},
        {"/GameController/Canvas/PausePanel/RestartButton", "/GameController/Canvas/PausePanel", 1},
        {"/GameController/Canvas/PausePanel/QuitButton", "/GameController/Canvas/PausePanel", 1},
        {"/GameController/Canvas/ResultPanel/ReplayShotButton",
            "/GameController/Canvas/ResultPanel", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new mission for each row, since a tap may have left the previous one for the menu.
        QuietMission m;
        if (c.panel)
            m.at(c.panel).setActive(true);
        // A button its panel shows only at times (the replay of the shot) is shown too.
        m.at(c.button).setActive(true);
        // Starting from silence makes the count of one below the tapped button's own click.
        ASSERT_EQ(m.voices(), 0u);
        ASSERT_TRUE(m.at(c.button).getBehaviour<UiButton>()->click());
        // A change of scene shows after this frame, so the index is read only now.
        m.w.frames(1);
        EXPECT_EQ(m.w.scene().index(), c.scene);
        // Exactly one voice: the click outlives a change of scene, and it is not played a second
        // time by the scene that follows.
        EXPECT_EQ(m.voices(), 1u);
        m.w.seconds(0.5f);
        EXPECT_EQ(m.voices(), 0u) << "a click ends by itself";
    }

    Mission m;
    size_t bound = 0;
    // Counts the buttons that have something bound to onClick; those with nothing bound add 0. The
    // table has six rows, so a seventh bound button in the template fails the check below until it
    // gets a row of its own.
    for (const UiButton* button : m.at("/GameController").getBehavioursInChildren<UiButton>())
        bound += button->onClick.empty() ? 0 : 1;
    EXPECT_EQ(bound, std::size(cases)) << "a bound button of the mission is missing from the table";
}

TEST(ClickSound, IsHiddenWhenEffectsAreStoredOffAndSilentWhileHidden)
{
    struct Case {
        int fx; // -1: never saved
        bool shown;
    };
    // The same reading as for the background sound: missing or 1 is on, while 0 and 5 are off and
    // hide the object in its first frame.
    for (const Case& c : {Case {-1, true}, Case {1, true}, Case {0, false}, Case {5, false}}) {
        SCOPED_TRACE("fx " + std::to_string(c.fx));
        TestWorld w;
        if (c.fx != -1)
            w.store.setInt("fx", c.fx);
        SceneObject& object = w.scene().createObject("ClickSound");
        auto& click = object.addBehaviour<ClickSound>();
        click.clip = SoundClip {"button click"};
        w.frames(1);
        EXPECT_EQ(object.activeSelf(), c.shown);
        // play() may be called on the hidden object too. It must then leave no playing voice
        // behind lastClick().
        click.play();
        EXPECT_EQ(w.engine->audio().playing(click.lastClick()), c.shown);
        // Shown again, as the settings panel does when effects are switched on.
        object.setActive(true);
        // In the rows with 0 and 5 the store still says off at this point, yet the click must
        // sound: play() goes by whether the object is active and does not look at the setting
        // again.
        click.play();
        EXPECT_TRUE(w.engine->audio().playing(click.lastClick()));
    }
}

TEST(ClickSound, ASceneWithoutAKnownClickIsRefused)
{
    struct Case {
        const char* component;
        const char* fault; // null: loads
    };
    const Case cases[] = {
        {R"({"type": "ClickSound"})", "needs the click's sound"},
        {R"({"type": "ClickSound", "clip": "buton click"})", "no sound named \"buton click\""},
        {R"({"type": "ClickSound", "clip": "button click"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        TestWorld w;
        // Wraps the component in the smallest scene that can hold it: one object named Click with
        // this single component.
        const std::string scene
            = std::string(R"({"name": "click", "objects": [{"name": "Click", "components": [)")
            + c.component + "]}]}";
        // The row without a fault has to load. It guards against a check so strict that it would
        // refuse a correct clip as well.
        if (!c.fault) {
            w.loadText(scene);
            continue;
        }
        const std::string message = w.refusal(scene);
        // The refusal must name the field as well as the fault, so that whoever edits the scene
        // can find the place.
        EXPECT_NE(message.find("clip"), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
}

TEST(TakeObject, TakeNowSwapsTheTwoObjectsEveryTime)
{
    // Two posts must end in the same state as one. The flags are set and not flipped: a toggle
    // would be back at the start after the second post.
    for (int posts : {1, 2}) {
        SCOPED_TRACE(std::to_string(posts) + " posts");
        TestWorld w;
        SceneObject& holder = w.scene().createObject("Meeting");
        auto& take = holder.addBehaviour<TakeObject>();
        SceneObject& inHand = w.scene().createObject("CaseInHand");
        SceneObject& onGround = w.scene().createObject("CaseOnGround");
        // The object in hand starts hidden and the one on the ground is left shown, so both checks
        // below need a change.
        inHand.setActive(false);
        take.ObjectToShow = &inHand;
        take.ObjectToHide = &onGround;
        // The behaviour has to start before the posts, as a notification sent earlier would find
        // no observer.
        w.frames(1);
        for (int i = 0; i < posts; ++i)
            w.center().PostNotification(nullptr, "takeNow");
        EXPECT_TRUE(inHand.activeSelf());
        EXPECT_FALSE(onGround.activeSelf());
    }
}

TEST(TakeObject, MissingObjectsAreSkipped)
{
    TestWorld w;
    w.scene().createObject("Meeting").addBehaviour<TakeObject>();
    w.frames(1);
    // Makes sure that the observer is there even with both references unset. Otherwise the post
    // below would reach nobody and prove nothing.
    EXPECT_EQ(w.center().observerCount("takeNow"), 1u);
    w.center().PostNotification(nullptr, "takeNow");
}

TEST(SplashManager, MarksTheFirstVisitAndAsksForTheMenuOnceAfterFiveSeconds)
{
    // The test data has no menu scene: each request shows as one refusal in the log.
    TestWorld w;
    // The flag belongs to the engine and is reached by reference. It is cleared first, so finding
    // it true after a frame shows that the splash set it.
    LabelText::onStart(*w.engine) = false;
    auto& splash = w.scene().createObject("Splash").addBehaviour<SplashManager>();
    w.frames(1);
    EXPECT_TRUE(LabelText::onStart(*w.engine));
    EXPECT_FALSE(splash.isLoaded);
    // Together with the single frame above this stops about a second short of the limit, so no
    // request may have been made yet.
    w.seconds(SplashManager::kSplashSeconds - 1.0f);
    EXPECT_EQ(logLinesStarting(w, "scene 1 not loaded"), 0);
    w.seconds(2.0f);
    EXPECT_TRUE(splash.isLoaded);
    // Two more seconds with the splash still in place, since the refused load did not replace it.
    // A request repeated in later frames would raise the count above one.
    w.seconds(2.0f);
    EXPECT_EQ(logLinesStarting(w, "scene 1 not loaded"), 1);
}

TEST(SplashManager, ShippedSplashShowsTheTitleThenTheMenuMainPage)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    LabelText::onStart(*w.engine) = false;
    w.engine->loadScene(0);
    ASSERT_EQ(w.scene().index(), 0);
    w.frames(1);
    SceneObject* title = w.scene().findPath("/Splash/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getBehaviour<UiImage>()->picture.name, "title");
    EXPECT_EQ(title->getBehaviour<UiRect>(), nullptr) << "no rectangle: it fills the screen";
    // The flag is handed from scene to scene: the splash sets it here, and the check after the
    // change to scene 1 finds it false again.
    EXPECT_TRUE(LabelText::onStart(*w.engine));

    w.seconds(SplashManager::kSplashSeconds + 1.0f);
    ASSERT_EQ(w.scene().index(), 1);
    EXPECT_FALSE(LabelText::onStart(*w.engine)) << "the menu took the first visit";
    EXPECT_FALSE(w.scene().findPath("/Menu/MissionPanel")->activeSelf());
}

// The settings panel with its two buttons and its look slider, the menu's music and the click
// sound it hides.
struct Settings {
    // Builds a panel whose store holds only what a test names: -1 or nullopt leaves a key out. The
    // float goes under lookKey, so the same parameter also serves other sliders: {-1, -1, 0.625f,
    // "renderScale"} stores the render scale and nothing else. Further whole-number settings come
    // as pairs in stored.
    explicit Settings(int sound = -1, int fx = -1, std::optional<float> look = std::nullopt,
        const char* lookKey = "lookSensitivity",
        const std::vector<std::pair<const char*, int>>& stored = {})
    {
        if (sound != -1)
            world.store.setInt("sound", sound);
        if (fx != -1)
            world.store.setInt("fx", fx);
        if (look)
            world.store.setFloat(lookKey, *look);
        for (const auto& [key, value] : stored)
            if (value != -1)
                world.store.setInt(key, value);
        Scene& scene = world.scene();
        SceneObject& mainMenu = scene.createObject("MainPanel");
        // The music is attached but silent, and no MainPanelController is here to start it. A test
        // that needs it playing must start it itself.
        menuMusic = &music(mainMenu);
        click = &scene.createObject("ClickSound");
        object = &scene.createObject("SettingsPanel");
        panel = &object->addBehaviour<SettingsPanel>();
        panel->soundsButton = &scene.createObject("SoundButton", object).addBehaviour<UiButton>();
        panel->fxButton = &scene.createObject("FxButton", object).addBehaviour<UiButton>();
        panel->lookSlider = &scene.createObject("LookSlider", object).addBehaviour<UiSlider>();
        panel->scopedLookSlider
            = &scene.createObject("ScopedLookSlider", object).addBehaviour<UiSlider>();
        panel->invertLookButton
            = &scene.createObject("InvertLookButton", object).addBehaviour<UiButton>();
        panel->renderScaleSlider
            = &scene.createObject("RenderScaleSlider", object).addBehaviour<UiSlider>();
        panel->fullScreenButton
            = &scene.createObject("FullScreenButton", object).addBehaviour<UiButton>();
        panel->frameRateButton
            = &scene.createObject("FrameRateButton", object).addBehaviour<UiButton>();
        panel->leftHandedButton
            = &scene.createObject("LeftHandedButton", object).addBehaviour<UiButton>();
        panel->soundONSprite = ImageAsset {"sound_on"};
        panel->soundOFFSprite = ImageAsset {"sound_off"};
        panel->fxONSprite = ImageAsset {"fx_on"};
        panel->fxOFFSprite = ImageAsset {"fx_off"};
        panel->MainMenu = &mainMenu;
        panel->sound = click;
        // The panel starts in this frame and shows what is stored, so the store and the references
        // above have to be complete by now.
        world.frames(1);
    }
    std::string soundPicture() const { return panel->soundsButton->picture.name; }
    std::string fxPicture() const { return panel->fxButton->picture.name; }
    std::string invertLabel() const { return panel->invertLookButton->label; }
    // Gives -1 for a missing key, the same number the tables use for never saved, so a row's value
    // can be compared directly.
    int stored(const char* key) const { return world.store.getInt(key, -1); }

    // Owns the objects behind the pointers below, which are therefore valid only as long as this
    // fixture lives.
    TestWorld world;
    AudioEmitter* menuMusic = nullptr;
    SceneObject* click = nullptr;
    SceneObject* object = nullptr;
    SettingsPanel* panel = nullptr;
};

TEST(SettingsPanel, PicturesShowTheStoredSettings)
{
    struct Case {
        int sound;
        int fx;
        const char* soundPicture;
        const char* fxPicture;
    };
    // The rows where one setting is on and the other off would catch a picture that follows the
    // wrong key. In the last row 5 counts as off for both.
    const Case cases[] = {
        {-1, -1, "sound_on", "fx_on"},
        {0, 1, "sound_off", "fx_on"},
        {1, 0, "sound_on", "fx_off"},
        {5, 5, "sound_off", "fx_off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sound " + std::to_string(c.sound) + " fx " + std::to_string(c.fx));
        Settings s {c.sound, c.fx};
        EXPECT_EQ(s.soundPicture(), c.soundPicture);
        EXPECT_EQ(s.fxPicture(), c.fxPicture);
        EXPECT_EQ(s.stored("sound"), c.sound) << "starting writes nothing";
        EXPECT_EQ(s.stored("fx"), c.fx);
    }
}

TEST(SettingsPanel, EffectsToggleHidesAndShowsTheClickSound)
{
    Settings s;
    // Nothing is stored at first and a missing key counts as on, so the first toggle stores 0, the
    // next 1 and the third 0 again.
    const std::vector<std::pair<int, const char*>> expected
        = {{0, "fx_off"}, {1, "fx_on"}, {0, "fx_off"}};
    for (const auto& [stored, picture] : expected) {
        s.panel->fxONOFF();
        EXPECT_EQ(s.stored("fx"), stored);
        // The click object follows the toggle at once, with no frame in between.
        EXPECT_EQ(s.click->activeSelf(), stored == 1);
        EXPECT_EQ(s.fxPicture(), picture);
        EXPECT_EQ(s.panel->isfxON, stored);
    }
}

TEST(SettingsPanel, SoundTogglePausesAndPlaysTheMenuMusic)
{
    struct Case {
        int stored; // -1: never saved
        std::vector<int> afterEachToggle;
    };
    // The first toggle leaves the state shown, not the number stored: a missing key is on and goes
    // to 0, while 5 is off and goes to 1.
    const Case cases[] = {
        {-1, {0, 1, 0}},
        {0, {1, 0}},
        {5, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sound " + std::to_string(c.stored));
        Settings s {c.stored};
        // Brings the music in line with a setting that counts as on. Without it the first toggle
        // would have nothing to pause, and its check would pass for an emitter that never played.
        if (c.stored == -1)
            s.menuMusic->play();
        for (int expected : c.afterEachToggle) {
            s.panel->soundONOFF();
            EXPECT_EQ(s.stored("sound"), expected);
            EXPECT_EQ(s.menuMusic->isPlaying(), expected == 1);
            EXPECT_EQ(s.soundPicture(), expected == 1 ? "sound_on" : "sound_off");
        }
    }
}

// Each of the two sliders shows its own key and stores its own moves, the other's key untouched.
TEST(SettingsPanel, TheLookSlidersShowTheStoredSensitivitiesAndStoreTheirMoves)
{
    struct Case {
        std::optional<float> stored;
        float shown;
    };
    // Evenly in ratios from a quarter to four: 1 is the middle; a damaged value shows as the
    // nearest end.
    const Case cases[]
        = {{std::nullopt, 0.5f}, {0.25f, 0.0f}, {4.0f, 1.0f}, {2.0f, 0.75f}, {50.0f, 1.0f}};
    struct Move {
        float slider;
        float stored;
    };
    // The stored value is 0.25 * 16^slider, so equal steps of the slider multiply it equally: 0.25
    // gives 0.25 * 2 = 0.5, and 0.75 gives 0.25 * 8 = 2. The move to 0.5 comes last because an
    // untouched slider already stands there; after 1.0 it is a real change.
    const Move moves[] = {{0.0f, 0.25f}, {0.25f, 0.5f}, {1.0f, 4.0f}, {0.5f, 1.0f}};
    const auto slider = [](const Settings& s, const char* key) {
        // Compares the text of the keys. Comparing the two char pointers would depend on where the
        // literals are placed.
        return std::string_view(key) == "lookSensitivity" ? s.panel->lookSlider.get()
                                                          : s.panel->scopedLookSlider.get();
    };
    for (const auto& [key, otherKey] : {std::pair {"lookSensitivity", "scopedLookSensitivity"},
             std::pair {"scopedLookSensitivity", "lookSensitivity"}}) {
        SCOPED_TRACE(key);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "never saved");
            Settings s {-1, -1, c.stored, key};
            EXPECT_NEAR(slider(s, key)->value(), c.shown, 1e-5f);
            EXPECT_NEAR(slider(s, otherKey)->value(), 0.5f, 1e-5f) << "the other shows its default";
            // Gives the sliders further frames in which to write by mistake. The damaged 50 must
            // stay 50 in the store although the slider shows it as 4, its upper end.
            s.world.frames(2);
            EXPECT_EQ(s.world.store.getFloat(key, -1.0f), c.stored.value_or(-1.0f))
                << "showing writes nothing";
        }
        // One panel takes the whole list of moves, starting from an empty store, so the other key
        // must still be missing after each of them.
        Settings s;
        for (const Move& m : moves) {
            SCOPED_TRACE(m.slider);
            slider(s, key)->setValue(m.slider);
            s.world.frames(1);
            EXPECT_NEAR(s.world.store.getFloat(key, -1.0f), m.stored, 1e-5f);
            EXPECT_EQ(s.world.store.getFloat(otherKey, -1.0f), -1.0f);
        }
    }
}

// Evenly from a quarter of the window to all of it; a damaged value shows as the nearest end, or
// as the default when it is not a number.
TEST(SettingsPanel, TheRenderScaleSliderShowsTheStoredScaleAndStoresItsMoves)
{
    struct Case {
        std::optional<float> stored;
        float shown;
    };
    // This scale is linear: stored = 0.25 + 0.75 * slider. So 0.625 shows as 0.375 / 0.75 = 0.5,
    // and the default position of one third stands for a scale of 0.5.
    const Case cases[] = {{std::nullopt, 1.0f / 3.0f}, {0.25f, 0.0f}, {1.0f, 1.0f}, {0.625f, 0.5f},
        {0.0f, 0.0f}, {7.0f, 1.0f}, {std::nanf(""), 1.0f / 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "never saved");
        Settings s {-1, -1, c.stored, "renderScale"};
        EXPECT_NEAR(s.panel->renderScaleSlider->value(), c.shown, 1e-5f);
        s.world.frames(2);
        // Compares whether the key is there and not its value, because NaN is unequal even to
        // itself and a comparison of values would fail for that row.
        EXPECT_EQ(s.world.store.getFloat("renderScale", -1.0f) == -1.0f, !c.stored)
            << "showing writes nothing";
    }
    struct Move {
        float slider;
        float stored;
    };
    const Move moves[] = {{0.0f, 0.25f}, {1.0f, 1.0f}, {0.5f, 0.625f}};
    Settings s;
    for (const Move& m : moves) {
        SCOPED_TRACE(m.slider);
        s.panel->renderScaleSlider->setValue(m.slider);
        s.world.frames(1);
        EXPECT_NEAR(s.world.store.getFloat("renderScale", -1.0f), m.stored, 1e-5f);
    }
}

// Each button shows its stored setting, a damaged one as the default, and steps on from it with
// every click, storing each step.
TEST(SettingsPanel, TheButtonsShowAndStepThroughTheStoredSettings)
{
    using Steps = std::vector<std::pair<int, const char*>>;
    struct Case {
        const char* key;
        const char* op;
        // A function and not a pointer to the button, since the panel is built only inside the
        // loop. The lambdas below capture nothing, so they convert to this type.
        UiButton* (*button)(const SettingsPanel&);
        int stored; // -1: never saved
        // What is stored and shown at first, then after each click.
        Steps steps;
    };
    const auto full = [](const SettingsPanel& p) { return p.fullScreenButton.get(); };
    const auto rate = [](const SettingsPanel& p) { return p.frameRateButton.get(); };
    const auto hand = [](const SettingsPanel& p) { return p.leftHandedButton.get(); };
    // A click steps on from what is shown. The frame rate goes round 0, 30, 60 and back to 0; a
    // stored 45 shows as 60, so its next step is 0. In the same way a stored 4 for the full screen
    // shows as WINDOW and steps to 1. The first pair of each row repeats the stored number,
    // damaged or not, since showing must not correct it.
    const Case cases[] = {
        {"fullScreen", "fullScreenONOFF", full, -1,
            {{-1, "WINDOW"}, {1, "FULL SCREEN"}, {0, "WINDOW"}}},
        {"fullScreen", "fullScreenONOFF", full, 1, {{1, "FULL SCREEN"}, {0, "WINDOW"}}},
        {"fullScreen", "fullScreenONOFF", full, 4, {{4, "WINDOW"}, {1, "FULL SCREEN"}}},
        {"frameRateCap", "nextFrameRateCap", rate, -1,
            {{-1, "60 FPS"}, {0, "UNCAPPED"}, {30, "30 FPS"}, {60, "60 FPS"}}},
        {"frameRateCap", "nextFrameRateCap", rate, 30, {{30, "30 FPS"}, {60, "60 FPS"}}},
        {"frameRateCap", "nextFrameRateCap", rate, 0, {{0, "UNCAPPED"}, {30, "30 FPS"}}},
        {"frameRateCap", "nextFrameRateCap", rate, 45, {{45, "60 FPS"}, {0, "UNCAPPED"}}},
        {"leftHanded", "leftHandedONOFF", hand, -1, {{-1, "RIGHT"}, {1, "LEFT"}, {0, "RIGHT"}}},
        {"leftHanded", "leftHandedONOFF", hand, 1, {{1, "LEFT"}, {0, "RIGHT"}}},
        {"leftHanded", "leftHandedONOFF", hand, 2, {{2, "RIGHT"}, {1, "LEFT"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        Settings s {-1, -1, std::nullopt, "lookSensitivity", {{c.key, c.stored}}};
        const UiButton& button = *c.button(*s.panel);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The first step is the state after starting, before a click.
            if (i > 0) {
                // Calls the operation by its name, as text, so the binding of that name is tested
                // along with what it does.
                EXPECT_TRUE(s.object->callOn("SettingsPanel", c.op));
            }
            EXPECT_EQ(s.stored(c.key), c.steps[i].first);
            EXPECT_EQ(button.label, c.steps[i].second);
        }
    }
}

// A stored value other than 1 shows as the right way up, and a toggle from it inverts.
TEST(SettingsPanel, TheInvertButtonShowsAndTogglesTheStoredVerticalLook)
{
    struct Case {
        int stored; // -1: never saved
        const char* shown;
        std::vector<int> afterEachToggle;
    };
    // With 5 stored the button shows NORMAL, so the toggle gives 1 and not 0: it inverts what is
    // shown.
    const Case cases[] = {
        {-1, "NORMAL", {1, 0, 1}},
        {0, "NORMAL", {1, 0}},
        {1, "INVERTED", {0, 1}},
        {5, "NORMAL", {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("invertLook " + std::to_string(c.stored));
        Settings s {-1, -1, std::nullopt, "lookSensitivity", {{"invertLook", c.stored}}};
        EXPECT_EQ(s.invertLabel(), c.shown);
        EXPECT_EQ(s.stored("invertLook"), c.stored) << "starting writes nothing";
        for (int expected : c.afterEachToggle) {
            EXPECT_TRUE(s.object->callOn("SettingsPanel", "invertLookONOFF"));
            EXPECT_EQ(s.stored("invertLook"), expected);
            EXPECT_EQ(s.invertLabel(), expected == 1 ? "INVERTED" : "NORMAL");
        }
    }
}

// The shipped menu's sliders, moved by a finger: a look slider's three-quarter mark stores 2, the
// render scale's middle 0.625; and its invert button, clicked, stores 1.
TEST(SettingsPanel, TheMenusAimSettingsStoreWhereTheFingerPutsThem)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    std::string error;
    // Loads the shipped file for scene 1 and stops on a failure, because the paths below would
    // otherwise lead nowhere.
    ASSERT_TRUE(w.engine->loadSceneFile(w.engine->sceneFile(1), 1, &error)) << error;
    w.frames(1);
    // The panel is opened and given a frame before it is touched, so that it has started and its
    // controls are ready.
    w.scene().findPath("/Menu/SettingsPanel")->setActive(true);
    w.frames(1);
    // Presses at a fraction of the object's width and at half its height: with x 100 and width
    // 200, 0.75 lands on 250. It returns false for a missing path, which lets the caller stop the
    // test.
    const auto tap = [&w](const char* path, float across) {
        SceneObject* o = w.scene().findPath(path);
        if (!o)
            return false;
        const Rect r = UiLayout::rectOf(*o, w.engine->screenSize());
        const glm::vec2 at {r.x + across * r.width, r.y + r.height / 2};
        w.engine->input().fingerDown(1, at);
        // The finger stays down for two frames and gets one more after lifting, so the press and
        // the release are seen in separate frames.
        w.frames(2);
        w.engine->input().fingerUp(1, at);
        w.frames(1);
        return true;
    };
    ASSERT_TRUE(tap("/Menu/SettingsPanel/Frame/LookSlider", 0.75f));
    // The margin is wider than for setValue() because the value comes from a screen position. Near
    // 2 the stored number changes by about 5.5 per full slider width, so 0.02 allows an error of
    // roughly 0.0036 of the width.
    EXPECT_NEAR(w.store.getFloat("lookSensitivity", -1.0f), 2.0f, 0.02f);
    // Shows that the two look sliders of the scene are not wired to the same key.
    EXPECT_EQ(w.store.getFloat("scopedLookSensitivity", -1.0f), -1.0f);
    ASSERT_TRUE(tap("/Menu/SettingsPanel/Frame/ScopedLookSlider", 0.75f));
    EXPECT_NEAR(w.store.getFloat("scopedLookSensitivity", -1.0f), 2.0f, 0.02f);
    ASSERT_TRUE(tap("/Menu/SettingsPanel/Frame/RenderScaleSlider", 0.5f));
    EXPECT_NEAR(w.store.getFloat("renderScale", -1.0f), 0.625f, 0.02f);
    ASSERT_TRUE(tap("/Menu/SettingsPanel/Frame/InvertLookButton", 0.5f));
    EXPECT_EQ(w.store.getInt("invertLook", -1), 1);
}

TEST(SettingsPanel, CloseHidesThePanelItself)
{
    Settings s;
    EXPECT_TRUE(s.object->callOn("SettingsPanel", "closeSettings"));
    EXPECT_FALSE(s.object->activeSelf());
}

// A container of panels named A, B, A, C, set off, on, off, on, with a grandchild named A.
struct Panels {
    Panels()
    {
        SceneObject& holder = world.scene().createObject("UI");
        ui = &holder.addBehaviour<UIController>();
        SceneObject& container = world.scene().createObject("Panels");
        ui->Panels = &container;
        const char* names[] = {"A", "B", "A", "C"};
        for (size_t i = 0; i < 4; ++i) {
            children.push_back(&world.scene().createObject(names[i], &container));
            // Odd places are switched on, so B and C start shown and both As hidden.
            children.back()->setActive(i % 2 == 1);
        }
        // Sits under B with the same name as two of the panels. It starts hidden, so a search that
        // went below the direct children would show it and be noticed.
        grandchild = &world.scene().createObject("A", children[1]);
        grandchild->setActive(false);
        world.frames(1);
    }
    // Reads each child's own flag in the order A, B, A, C, whatever the state of its parents.
    std::vector<bool> states() const
    {
        std::vector<bool> s;
        for (const SceneObject* c : children)
            s.push_back(c->activeSelf());
        return s;
    }

    TestWorld world;
    UIController* ui = nullptr;
    std::vector<SceneObject*> children;
    SceneObject* grandchild = nullptr;
};

TEST(UIController, ShowsAndHidesDirectChildrenByName)
{
    struct Case {
        const char* op;
        std::vector<std::string> args;
        std::vector<bool> states; // A, B, A, C
    };
    // Every row starts from off, on, off, on. A name applies to both panels called A, and case
    // matters: "c" does not find C, so all four are hidden. When the same name is to be shown and
    // hidden, showing wins. An unknown name to show changes nothing by itself, but the hiding part
    // still runs.
    const Case cases[] = {
        {"showPanelandHideAllOther", {"A"}, {true, false, true, false}},
        {"showPanelandHideAllOther", {"Z"}, {false, false, false, false}},
        {"showPanelandHideAllOther", {"c"}, {false, false, false, false}},
        {"showPanel", {"A"}, {true, true, true, true}},
        {"showPanel", {"Z"}, {false, true, false, true}},
        {"hidePanel", {"B"}, {false, false, false, true}},
        {"hidePanel", {"A"}, {false, true, false, true}},
        {"showPanelandHide", {"A", "C"}, {true, true, true, false}},
        {"showPanelandHide", {"A", "A"}, {true, true, true, true}},
        {"showPanelandHide", {"Z", "B"}, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.args[0]);
        Panels p;
        ASSERT_TRUE(p.ui->object().callOn("UIController", c.op, c.args));
        EXPECT_EQ(p.states(), c.states);
        EXPECT_FALSE(p.grandchild->activeSelf()) << "only direct children are panels";
    }
}

TEST(UIController, WithoutAContainerNothingHappens)
{
    Panels p;
    // Taken away only after the panels were set up and a frame has run, so the states below are
    // the starting ones if both calls do nothing.
    p.ui->Panels = nullptr;
    p.ui->showPanelandHideAllOther("A");
    p.ui->showPanelandHide("A", "B");
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    EXPECT_EQ(p.states(), (std::vector<bool> {false, true, false, true}));
}

// The UIController as the mission template needs it: the controller shows the blood panel
// through it when the player dies. The override below is the one to add to the template.
TEST(UIController, TheMissionControllerShowsTheBloodPanelThroughIt)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    // Lays an override over the template: Canvas is matched by name and gains a BloodPanel while
    // keeping its other children, as the PauseButton found below shows. "./Canvas" is resolved
    // from the object that holds the component. The object needs no name of its own, since
    // GameController comes from the template.
    w.loadText(R"({"name": "blood", "objects": [{
        "template": "mission",
        "components": [{"type": "UIController", "Panels": "./Canvas"}],
        "children": [{"name": "Canvas", "children": [{
            "name": "BloodPanel", "active": false,
            "components": [{"type": "UiImage", "color": [0.55, 0, 0, 0.45]}]}]}]}]})");
    w.frames(1);
    SceneObject* blood = w.scene().findPath("/GameController/Canvas/BloodPanel");
    ASSERT_NE(blood, nullptr);
    EXPECT_FALSE(blood->activeSelf());
    w.center().PostNotification(nullptr, "OnDiePlayer");
    EXPECT_TRUE(blood->activeSelf());
    // The pause button stays, so the blood panel was added to what is shown and did not replace
    // it.
    EXPECT_TRUE(w.scene().findPath("/GameController/Canvas/PauseButton")->activeSelf());
}

} // namespace
