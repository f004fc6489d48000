/*
 * Checks the vision aid through a whole mission: the button or the N key turns it on, a filter
 * blends in, a light and two objects are switched, and a second tap, a menu or result screen, a
 * late bullet or a scene change turns it off. The Mission fixture loads a scene built from text
 * and drives it by real input and frames. The aid belongs to the scene, while the filters it turns
 * on are kept by the engine's CameraEffects, so both are checked. Times count from the tap: the
 * light at 0.5 s, the full look at 1 s, the button again at 1.5 s.
 */
#include "TestWorld.h"

#include "core/GameController.h"
#include "effects/CameraPlayController.h"
#include "engine/input/TouchButton.h"
#include "engine/render/CameraEffects.h"
#include "engine/ui/UiLayout.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using Filter = CameraEffects::Filter;
using Name = NightLook::Name;

// A mission scene from the shipped templates with a vision aid of `settings`: its light
// "/Lamp" and the two objects it swaps, "/ByDay" (shown without the aid) and "/ByNight".
// Two targets to kill, so that "LastMan" comes only after the first kill.
std::string missionWithAid(const std::string& settings)
{
    // The settings are put in front of the component's other fields, so unless they are empty they
    // must end with a comma. The lamp is listed as active, so it is the aid that has to put it out
    // at the start.
    return R"({"name": "Night", "objects": [
      {"template": "player", "name": "Player"},
      {
        "template": "mission", "name": "GameController",
        "components": [{"type": "GameController", "criminalsToKill": 2, "actioncamera": "/ActionCamera"}]
      },
      {
        "name": "ActionCamera", "active": false,
        "components": [{"type": "ActionCamera"}, {"type": "ViewCamera", "enabled": false, "depth": 2}]
      },
      {"name": "Score", "components": [{"type": "ScoreManager"}]},
      {"template": "mission_hud", "name": "Hud"},
      {"name": "Lamp", "components": [{"type": "PointLight", "range": 80}]},
      {"name": "ByDay"},
      {"name": "ByNight", "active": false},
      {"name": "VisionAid", "components": [{"type": "CameraPlayController", )"
        + settings + R"(
        "Light": "/Lamp", "ObjectToOFF": "/ByDay", "ObjectToON": "/ByNight",
        "cam": "/Player/FPSmain/FPSCamera", "button": "/Hud/EffectButton"}]}
    ]})";
}

// Holds the loaded mission, already two frames in, so that the aid has set up its button, light
// and camera before a test acts.
struct Mission {
    TestWorld w {LONGSHOT_SCENES_DIR};
    long nextFinger = 500;

    explicit Mission(const std::string& settings = "")
    {
        w.loadText(missionWithAid(settings));
        w.frames(2);
    }

    CameraPlayController& aid() { return *w.scene().findBehaviour<CameraPlayController>(); }
    GameController& mission() { return *w.scene().findBehaviour<GameController>(); }
    CameraEffects& kit() { return w.engine->cameraEffects(); }
    bool shown(const char* path) { return w.scene().findPath(path)->activeInHierarchy(); }

    // A finger down on the button's middle, in whole pixels, and up in the next frame.
    void tapEffectButton()
    {
        // The place is worked out from the layout at each tap and not from whether the button is
        // enabled, so a tap can also be aimed at a button that should ignore it.
        const Rect r
            = UiLayout::rectOf(*w.scene().findPath("/Hud/EffectButton"), w.engine->screenSize());
        const glm::vec2 at = glm::round(glm::vec2(r.x + r.width / 2, r.y + r.height / 2));
        // Each tap uses a new finger number, so that no two taps can be taken for one touch.
        const long finger = nextFinger++;
        w.engine->input().fingerDown(finger, at);
        w.frames(1);
        w.engine->input().fingerUp(finger, at);
        w.frames(1);
    }

    // Light and the swapped objects as the effect shows them, or as they are without it.
    void expectLightAndSwap(bool effectShown)
    {
        EXPECT_EQ(shown("/Lamp"), effectShown);
        EXPECT_EQ(shown("/ByNight"), effectShown);
        EXPECT_EQ(shown("/ByDay"), !effectShown);
    }
};

TEST(CameraPlayController, ItsStageShowsTheButtonAndLeavesTheLightOff)
{
    Mission m;
    EXPECT_TRUE(m.shown("/Hud/EffectButton"));
    EXPECT_EQ(m.kit().currentCamera(), m.aid().cam.get());
    m.expectLightAndSwap(false);
    EXPECT_TRUE(m.kit().effect().plain());

    // The same HUD template in a scene without an aid, to show that the button depends on the aid
    // and not on the template alone.
    TestWorld plain {LONGSHOT_SCENES_DIR};
    plain.loadText(R"({"name": "Day", "objects": [{"template": "mission_hud", "name": "Hud"}]})");
    plain.frames(1);
    EXPECT_FALSE(plain.scene().findPath("/Hud/EffectButton")->activeInHierarchy())
        << "a stage without an aid has no button for it";
}

// A tap gives the look the scene sets, rising from nothing to full over a second; the light
// and the swap come half a second in; a second tap before the button is back does nothing.
TEST(CameraPlayController, ATapSwitchesOnTheScenesLookAndTheNextTapOnceTheButtonIsBack)
{
    struct Case {
        std::string settings;
        std::optional<Filter> filter;
        Name look;
    };
    // An effectNumber of 0, the default, is night vision, 1 thermal and 2 infrared; other numbers
    // give no filter, though the aid still counts as on. The nightvissionType picks a look for
    // night vision only, and one outside 0 to 8 falls back to Classic.
    const Case cases[] = {
        {"", Filter::Night, Name::Classic},
        {R"("nightvissionType": 1,)", Filter::Night, Name::RedBurn},
        {R"("nightvissionType": 2,)", Filter::Night, Name::PurpleShadow},
        {R"("nightvissionType": 3,)", Filter::Night, Name::Pinky},
        {R"("nightvissionType": 4,)", Filter::Night, Name::LowLight},
        {R"("nightvissionType": 5,)", Filter::Night, Name::FX},
        {R"("nightvissionType": 6,)", Filter::Night, Name::Full},
        {R"("nightvissionType": 7,)", Filter::Night, Name::Dark},
        {R"("nightvissionType": 8,)", Filter::Night, Name::BlueSky},
        {R"("nightvissionType": 9,)", Filter::Night, Name::Classic},
        {R"("nightvissionType": -1,)", Filter::Night, Name::Classic},
        {R"("effectNumber": 1, "nightvissionType": 3,)", Filter::Thermal, Name::Classic},
        {R"("effectNumber": 2,)", Filter::Infrared, Name::Classic},
        {R"("effectNumber": 3,)", std::nullopt, Name::Classic},
        {R"("effectNumber": -1,)", std::nullopt, Name::Classic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.empty() ? "the defaults" : c.settings);
        Mission m(c.settings);
        // Without a filter there is no amount to ask for, so 0 stands in and the checks below
        // serve those rows too.
        const auto amount = [&] { return c.filter ? m.kit().amount(*c.filter) : 0.0f; };
        m.tapEffectButton();
        EXPECT_TRUE(m.aid().isEffectOn);
        EXPECT_EQ(m.kit().isOn(Filter::Night), c.filter == Filter::Night);
        EXPECT_EQ(m.kit().isOn(Filter::Thermal), c.filter == Filter::Thermal);
        EXPECT_EQ(m.kit().isOn(Filter::Infrared), c.filter == Filter::Infrared);
        EXPECT_EQ(amount(), 0.0f);
        // The light is checked on both sides of its half second, at 0.4 s and 0.6 s. The blend
        // rises evenly, so at 0.6 s it is 0.6, give or take about a frame.
        m.w.seconds(0.4f);
        m.expectLightAndSwap(false);
        m.w.seconds(0.2f);
        m.expectLightAndSwap(true);
        EXPECT_NEAR(amount(), c.filter ? 0.6f : 0.0f, 0.02f);
        m.w.seconds(0.4f);
        const PostEffect drawn = m.kit().effect();
        EXPECT_NEAR(drawn.night, c.filter == Filter::Night ? 1.0f : 0.0f, 1e-4f);
        EXPECT_NEAR(drawn.thermal, c.filter == Filter::Thermal ? 1.0f : 0.0f, 1e-4f);
        EXPECT_NEAR(drawn.infrared, c.filter == Filter::Infrared ? 1.0f : 0.0f, 1e-4f);
        if (c.filter == Filter::Night) {
            EXPECT_EQ(drawn.nightLook, NightLook::preset(c.look));
        }

        // About 1 s after the first tap this one is ignored. Half a second later the button is
        // back, and the next tap switches the aid off.
        m.tapEffectButton();
        EXPECT_TRUE(m.aid().isEffectOn) << "the button is not back before 1.5 s";
        m.w.seconds(0.5f);
        m.tapEffectButton();
        EXPECT_FALSE(m.aid().isEffectOn);
        // The light and the swapped objects go back at once, while the filter takes up to a second
        // to fade, hence the wait before the effect is plain.
        m.expectLightAndSwap(false);
        m.w.seconds(1.0f);
        EXPECT_TRUE(m.kit().effect().plain());
    }
}

TEST(CameraPlayController, TheNKeyIsATap)
{
    Mission m;
    // The key is held for one frame and then let go, as a finger is in tapEffectButton.
    m.w.engine->input().keyEvent(Key::N, true);
    m.w.frames(1);
    m.w.engine->input().keyEvent(Key::N, false);
    m.w.frames(1);
    EXPECT_TRUE(m.aid().isEffectOn);
}

// A pause or a result screen ("GameEnd") switches the aid off, with its light, even when it
// comes before the light does; the button is back 1.5 s of play later.
TEST(CameraPlayController, AResultOrPauseScreenSwitchesTheAidOff)
{
    struct Case {
        const char* screen;
        float afterSeconds;
    };
    // At 0.25 s the light, due at half a second, has not come on yet. It must still be off a
    // second after the screen opened.
    const Case cases[] = {{"pause", 1.0f}, {"result", 1.0f}, {"result", 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.afterSeconds) + " s in");
        Mission m;
        m.tapEffectButton();
        m.w.seconds(c.afterSeconds);
        if (std::string(c.screen) == "pause")
            m.mission().pauseGame();
        else
            m.mission().heartMissed();
        EXPECT_FALSE(m.aid().isEffectOn);
        EXPECT_FALSE(m.kit().isOn(Filter::Night));
        EXPECT_FALSE(m.aid().button->enabled());
        m.w.seconds(1.0f);
        m.expectLightAndSwap(false);
        EXPECT_TRUE(m.kit().effect().plain()) << "the blend runs on through a pause";
        if (std::string(c.screen) == "pause") {
            m.mission().play();
            // 1.6 s of play is just past the 1.5 s the button takes to come back.
            m.w.seconds(1.6f);
            EXPECT_TRUE(m.aid().button->enabled());
        }
    }
}

// Only once one target is left does the bullet-time camera's shot end the aid.
TEST(CameraPlayController, AfterLastManTheFirstBulletTimeShotSwitchesTheAidOff)
{
    Mission m;
    m.tapEffectButton();
    m.w.seconds(1.6f);
    m.w.center().PostNotification(nullptr, "BulletFireForCameraPlay");
    EXPECT_TRUE(m.aid().isEffectOn) << "two targets left";
    // One of the two targets is now dead. The next frame notices that one is left, and the aid
    // hears of it as "LastMan".
    m.mission().criminalsKilled = 1;
    m.w.frames(1);
    ASSERT_TRUE(m.aid().isEffectOFFOnBulletFire) << "LastMan was heard";
    EXPECT_TRUE(m.aid().isEffectOn) << "LastMan alone changes nothing";
    m.w.center().PostNotification(nullptr, "BulletFireForCameraPlay");
    EXPECT_FALSE(m.aid().isEffectOn);
    EXPECT_FALSE(m.kit().isOn(Filter::Night));
}

TEST(CameraPlayController, AfterLeavingTheSceneTheLookIsNone)
{
    Mission m(R"("effectNumber": 1,)");
    m.tapEffectButton();
    m.w.seconds(1.0f);
    ASSERT_FALSE(m.kit().effect().plain());
    m.w.engine->loadScene(1);
    ASSERT_EQ(m.w.scene().index(), 1) << "the menu";
    // Leaving the scene ends the filter and lets go of the camera at once, before a frame runs, as
    // that camera went with the old scene.
    EXPECT_FALSE(m.kit().isOn(Filter::Thermal));
    EXPECT_EQ(m.kit().currentCamera(), nullptr);
    // Two frames are far less than the second a fade takes, so the amount has to be dropped and
    // not blended out.
    m.w.frames(2);
    EXPECT_TRUE(m.kit().effect().plain());
    EXPECT_EQ(m.kit().amount(Filter::Thermal), 0.0f);
}

TEST(CameraPlayController, AnAidWithoutItsCameraButtonOrLightIsRefused)
{
    const struct {
        const char* field;
        const char* message;
    } cases[] = {
        {R"("cam")", "[CameraPlayController]: cam: must be set"},
        {R"("button")", "[CameraPlayController]: button: must be set"},
        {R"("Light")", "[CameraPlayController]: Light: must be set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TestWorld w {LONGSHOT_SCENES_DIR};
        std::string text = missionWithAid("");
        const std::string set = std::string(c.field) + ": \"";
        // Matches the field's name, the colon and the opening quote of its value. The replacement
        // runs to the closing quote, so "cam": "/Player/FPSmain/FPSCamera" becomes "cam": null and
        // the rest of the scene stays valid.
        const size_t value = text.find(set);
        ASSERT_NE(value, std::string::npos);
        text.replace(
            value, text.find('"', value + set.size()) + 1 - value, std::string(c.field) + ": null");
        EXPECT_NE(w.refusal(text).find(c.message), std::string::npos) << w.refusal(text);
    }
}

} // namespace
