#include "TestWorld.h"

#include "core/GameController.h"
#include "core/ScoreManager.h"

#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/Pad.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/render/ViewCamera.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDrawOrder.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"
#include "weapon/WeaponZoom.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A mission screen as the stages build it, from the shipped templates: the player with the
// scope, the mission with its pause button and panels, the score, the touch controls and the
// vision aid, which shows its button. The HUD is listed before the mission as well as after it:
// scene order must not decide what is on top.
constexpr const char* kHudLast = R"({"name": "Mission", "objects": [
  {"template": "player", "name": "Player"},
  {"template": "mission", "name": "GameController"},
  {"name": "Score", "components": [{"type": "ScoreManager"}]},
  {"template": "mission_hud", "name": "Hud"},
  {"name": "VisionAid", "components": [{"type": "CameraPlayController", "Light": "./Lamp",
    "cam": "/Player/FPSmain/FPSCamera", "button": "/Hud/EffectButton"}], "children": [{"name": "Lamp"}]}
]})";
constexpr const char* kHudFirst = R"({"name": "Mission", "objects": [
  {"template": "mission_hud", "name": "Hud"},
  {"name": "VisionAid", "components": [{"type": "CameraPlayController", "Light": "./Lamp",
    "cam": "/Player/FPSmain/FPSCamera", "button": "/Hud/EffectButton"}], "children": [{"name": "Lamp"}]},
  {"name": "Score", "components": [{"type": "ScoreManager"}]},
  {"template": "player", "name": "Player"},
  {"template": "mission", "name": "GameController"}
]})";

// Something on the HUD: a control on a canvas, or a text on the overlay.
struct Item {
    std::string name;
    Rect rect;
    // Whether it shows, and whether it takes a finger. The aiming pad draws nothing and a text
    // takes no touches, so a text over the pad is neither hidden nor in the way.
    bool drawn;
    bool touched;
};

std::string describe(const Item& item)
{
    const Rect& r = item.rect;
    return item.name + " at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", "
        + std::to_string(r.width) + " x " + std::to_string(r.height) + ")";
}

bool takesTouches(const SceneObject& o)
{
    return o.getBehaviour<TouchButton>() || o.getBehaviour<TouchPad>() || o.getBehaviour<UiButton>()
        || o.getBehaviour<UiSlider>();
}

bool draws(const SceneObject& o)
{
    return o.getBehaviour<UiImage>() || o.getBehaviour<UiButton>() || o.getBehaviour<UiSlider>()
        || o.getBehaviour<UiText>();
}

// A control, or a text of its own.
bool onHud(const SceneObject& o)
{
    return takesTouches(o) || o.getBehaviour<UiText>();
}

bool overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height
        && b.y < a.y + a.height;
}

bool inside(const Rect& r, const Rect& area)
{
    constexpr float kRounding = 1e-3f;
    return r.x >= area.x - kRounding && r.y >= area.y - kRounding
        && r.x + r.width <= area.x + area.width + kRounding
        && r.y + r.height <= area.y + area.height + kRounding;
}

struct MissionScreen {
    TestWorld w {LONGSHOT_SCENES_DIR};

    // At full zoom on a screen of `size`.
    MissionScreen(const char* scene, glm::ivec2 size)
    {
        w.loadText(scene);
        w.engine->setScreenSize(size);
        w.scene().findPath("/Hud/ZoomSlider")->getBehaviour<UiSlider>()->setValue(1.0f);
        w.frames(3);
    }

    // The controls of every canvas and the texts of the overlay, as they are this frame.
    std::vector<Item> hud() const
    {
        std::vector<Item> items;
        const glm::ivec2 screen = w.engine->screenSize();
        for (const SceneObject* o : UiDrawOrder::canvasObjects(UiDrawOrder::of(*w.engine->scene())))
            if (onHud(*o))
                items.push_back(
                    {o->name(), UiLayout::rectOf(*o, screen), draws(*o), takesTouches(*o)});
        for (const Overlay::Label& label : w.engine->overlay().labels())
            items.push_back({"text '" + label.text + "'", label.rect, true, false});
        return items;
    }
};

TEST(MissionHud, AtFullZoomEveryControlAndTextIsInTheSafeAreaClearOfTheOthersAndOverTheScope)
{
    const glm::ivec2 screens[] = {{800, 480}, {1024, 768}, {1280, 590}, {1280, 720}, {1920, 1080},
        {2340, 1080}, {2560, 1440}};
    for (const char* scene : {kHudLast, kHudFirst})
        for (const glm::ivec2 size : screens) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y)
                + (scene == kHudLast ? ", HUD last" : ", HUD first"));
            MissionScreen m(scene, size);
            ASSERT_TRUE(m.w.scene().findBehaviour<WeaponZoom>()->IsZoom);
            // Just after a kill: its distance and score show beside the crosshair.
            m.w.scene().findBehaviour<ScoreManager>()->AddScore(340, 338.0f);
            m.w.frames(1);
            const std::vector<Item> hud = m.hud();
            ASSERT_GE(hud.size(), 12u) << "pad, pause, slider, breath, fire, vision, magazine, "
                                          "hint, score, best, range, last kill";
            for (const char* name : {"MagazineCount", "StageHint", "EffectButton"})
                EXPECT_TRUE(std::any_of(
                    hud.begin(), hud.end(), [&](const Item& item) { return item.name == name; }))
                    << name << " is on the HUD";

            // The middle of the view, where the crosshair and the target are, keeps clear of
            // the texts that come and go.
            const Rect aim {
                size.x * 0.5f - size.y * 0.15f, size.y * 0.35f, size.y * 0.3f, size.y * 0.3f};
            for (const char* path : {"/Hud/StageHint", "/Hud/MagazineCount"})
                EXPECT_FALSE(overlap(UiLayout::rectOf(*m.w.scene().findPath(path), size), aim))
                    << path;

            const Rect safe = UiLayout::safeArea(size);
            for (const Item& item : hud)
                EXPECT_TRUE(inside(item.rect, safe)) << describe(item);

            for (size_t i = 0; i < hud.size(); ++i)
                for (size_t j = i + 1; j < hud.size(); ++j) {
                    const Item &a = hud[i], &b = hud[j];
                    if ((a.drawn && b.drawn) || (a.touched && b.touched)) {
                        EXPECT_FALSE(overlap(a.rect, b.rect))
                            << describe(a) << " and " << describe(b);
                    }
                }
        }
}

// The scope is drawn on the overlay (and the HUD has a picture of its own for it, scopeImage):
// every control must come after both, and the pause and result panels after the controls.
TEST(MissionHud, ControlsDrawOverTheScopeAndPanelsOverTheControls)
{
    for (const char* scene : {kHudLast, kHudFirst}) {
        SCOPED_TRACE(scene == kHudLast ? "HUD last" : "HUD first");
        MissionScreen m(scene, {1280, 720});
        const std::vector<Overlay::Picture>& pictures = m.w.engine->overlay().pictures();
        ASSERT_TRUE(std::any_of(pictures.begin(), pictures.end(), [](const Overlay::Picture& p) {
            return p.image.name == "scope";
        })) << "the scope is an overlay picture";

        Scene& s = m.w.scene();
        for (const char* panel :
            {"/GameController/Canvas/PausePanel", "/GameController/Canvas/ResultPanel"})
            s.findPath(panel)->setActive(true);
        const UiDrawOrder::Screen order = UiDrawOrder::of(s);
        bool overScope = false;
        for (const UiDrawOrder::Layer& layer : order.layers) {
            overScope = overScope || layer.isOverlay();
            for (const SceneObject* o : layer.objects)
                EXPECT_TRUE(overScope || !onHud(*o)) << o->name() << " is drawn under the scope";
        }
        const std::vector<SceneObject*> drawn = UiDrawOrder::canvasObjects(order);
        const auto place = [&](const char* path) {
            return std::find(drawn.begin(), drawn.end(), s.findPath(path)) - drawn.begin();
        };
        for (const char* control : {"/Hud/TouchpadGun", "/Hud/ZoomSlider", "/Hud/HoldBreathButton",
                 "/Hud/ButtonShoot", "/Hud/EffectButton", "/GameController/Canvas/PauseButton"}) {
            EXPECT_GT(place(control), place("/Hud/scopeImage")) << control;
            for (const char* panel :
                {"/GameController/Canvas/PausePanel", "/GameController/Canvas/ResultPanel"})
                EXPECT_LT(place(control), place(panel)) << control << " over " << panel;
        }
    }
}

const glm::ivec2 kPanelScreens[]
    = {{800, 480}, {1024, 768}, {1280, 590}, {1280, 720}, {1920, 1080}, {2340, 1080}, {2560, 1440}};

// The panel up as the game opens it: the pause by its button, the result by a failure.
void open(MissionScreen& m, const std::string& panel)
{
    GameController& controller = *m.w.scene().findBehaviour<GameController>();
    if (panel == "PausePanel")
        controller.pauseGame();
    else
        controller.heartMissed();
    m.w.frames(1);
}

bool within(const SceneObject& o, const SceneObject& ancestor)
{
    for (const SceneObject* up = o.parent(); up; up = up->parent())
        if (up == &ancestor)
            return true;
    return false;
}

// Every text, picture and button of a panel lies in its frame and in the safe area; no two
// buttons and no two texts share a pixel (a button's own label aside).
TEST(MissionHud, ThePanelsLayOutTheirTextsAndButtonsInTheirFrameInTheSafeAreaApart)
{
    for (const char* panel : {"PausePanel", "ResultPanel"})
        for (const glm::ivec2 size : kPanelScreens) {
            SCOPED_TRACE(std::string(panel) + " at " + std::to_string(size.x) + "x"
                + std::to_string(size.y));
            MissionScreen m(kHudLast, size);
            open(m, panel);
            const SceneObject& root
                = *m.w.scene().findPath(std::string("/GameController/Canvas/") + panel);
            ASSERT_TRUE(root.activeInHierarchy());
            const SceneObject* frame = root.findChild("Frame");
            ASSERT_NE(frame, nullptr);
            const Rect box = UiLayout::rectOf(*frame, size);
            const Rect safe = UiLayout::safeArea(size);
            EXPECT_TRUE(inside(box, safe)) << "frame at " << describe({"", box, true, false});

            std::vector<Item> buttons, texts;
            std::vector<const SceneObject*> textObjects;
            for (const SceneObject* o : UiDrawOrder::canvasObjects(UiDrawOrder::of(m.w.scene()))) {
                if (!within(*o, root) || o == frame)
                    continue;
                const Item item {o->name(), UiLayout::rectOf(*o, size), true, true};
                EXPECT_TRUE(inside(item.rect, box)) << describe(item);
                if (o->getBehaviour<UiButton>())
                    buttons.push_back(item);
                if (o->getBehaviour<UiText>() && !o->parent()->getBehaviour<UiButton>())
                    texts.push_back(item);
            }
            EXPECT_EQ(buttons.size(), std::string(panel) == "PausePanel" ? 3u : 1u);
            for (const std::vector<Item>* group : {&buttons, &texts})
                for (size_t i = 0; i < group->size(); ++i)
                    for (size_t j = i + 1; j < group->size(); ++j)
                        EXPECT_FALSE(overlap((*group)[i].rect, (*group)[j].rect))
                            << describe((*group)[i]) << " and " << describe((*group)[j]);
        }
}

// With a panel up, a finger anywhere on the screen is the panel's: the HUD's controls and the
// pause button beneath it get nothing.
TEST(MissionHud, APanelTakesEveryTouchWhileItIsUp)
{
    for (const char* panel : {"PausePanel", "ResultPanel"}) {
        SCOPED_TRACE(panel);
        MissionScreen m(kHudLast, {1280, 720});
        open(m, panel);
        Scene& s = m.w.scene();
        const glm::ivec2 size = m.w.engine->screenSize();
        for (const char* control : {"/Hud/ButtonShoot", "/Hud/HoldBreathButton", "/Hud/ZoomSlider",
                 "/Hud/TouchpadGun", "/GameController/Canvas/PauseButton"}) {
            const Rect r = UiLayout::rectOf(*s.findPath(control), size);
            const glm::vec2 centre {r.x + r.width / 2, r.y + r.height / 2};
            const SceneObject* top = nullptr;
            const std::vector<SceneObject*> drawn = UiInput::canvasOrder(s);
            for (auto it = drawn.rbegin(); it != drawn.rend() && !top; ++it)
                if (takesTouches(**it) && UiLayout::rectOf(**it, size).contains(centre.x, centre.y))
                    top = *it;
            ASSERT_NE(top, nullptr) << control;
            EXPECT_TRUE(top->name() == panel
                || within(*top, *s.findPath(std::string("/GameController/Canvas/") + panel)))
                << control << " under " << top->name();
        }
        m.w.engine->input().fingerDown(1, {1190, 620});
        m.w.frames(1);
        EXPECT_FALSE(m.w.engine->touch().buttonHeld("ButtonShoot"));
        m.w.engine->input().fingerUp(1, {1190, 620});
        m.w.frames(1);
    }
}

// While bullet time follows a shot the screen shows the flight alone: nothing of the HUD is
// drawn, no control takes a finger, and the score is off the overlay. All of it is back, as it
// was, once the shot is over.
TEST(MissionHud, HidesWhileBulletTimeFollowsAShotAndComesBackAfter)
{
    MissionScreen m(kHudLast, {1280, 720});
    Scene& s = m.w.scene();
    const glm::ivec2 size = m.w.engine->screenSize();
    // A part already off must stay off after.
    s.findPath("/Hud/HoldBreathTrack")->setActive(false);
    m.w.frames(1);
    const std::vector<Item> before = m.hud();
    SceneObject& hud = *s.findPath("/Hud");
    std::vector<bool> activeBefore;
    for (size_t i = 0; i < hud.childCount(); ++i)
        activeBefore.push_back(hud.child(i).activeSelf());
    const Rect fire = UiLayout::rectOf(*s.findPath("/Hud/ButtonShoot"), size);
    const glm::vec2 onFire {fire.x + fire.width / 2, fire.y + fire.height / 2};

    SceneObject& action = s.createObject("ActionCamera");
    action.addBehaviour<ViewCamera>();
    ActionCamera& camera = action.addBehaviour<ActionCamera>();
    SceneObject& bullet = s.createObject("Bullet");
    camera.follow(bullet.addBehaviour<Bullet>());
    m.w.frames(1);
    ASSERT_TRUE(ActionCamera::followingIn(s));

    for (const Item& item : m.hud()) {
        // The pause button belongs to the mission, not the HUD: it stays for a pause.
        if (item.name != "PauseButton")
            ADD_FAILURE() << describe(item) << " shows in bullet time";
    }
    m.w.engine->input().fingerDown(1, onFire);
    m.w.frames(1);
    EXPECT_FALSE(m.w.engine->touch().buttonHeld("ButtonShoot"));
    EXPECT_FALSE(UiInput::claims(s, onFire, size));
    m.w.engine->input().fingerUp(1, onFire);
    m.w.frames(1);

    bullet.destroy();
    m.w.frames(2);
    ASSERT_FALSE(ActionCamera::followingIn(s));
    std::vector<std::string> shown, shownBefore;
    for (const Item& item : m.hud())
        shown.push_back(item.name);
    for (const Item& item : before)
        shownBefore.push_back(item.name);
    EXPECT_EQ(shown, shownBefore);
    for (size_t i = 0; i < hud.childCount(); ++i)
        EXPECT_EQ(hud.child(i).activeSelf(), activeBefore[i]) << hud.child(i).name();
    m.w.engine->input().fingerDown(1, onFire);
    m.w.frames(1);
    EXPECT_TRUE(m.w.engine->touch().buttonHeld("ButtonShoot"));
    m.w.engine->input().fingerUp(1, onFire);
    m.w.frames(1);
}

// Escape (or the pad's Start) is the pause button's key in play and the resume button's on the
// pause panel: one press pauses, the next resumes, and neither does both.
TEST(MissionHud, EscapeOrStartPausesAndAgainResumes)
{
    struct Case {
        const char* what;
        std::function<void(Input&, bool)> press;
    };
    const Case cases[] = {
        {"Escape", [](Input& input, bool down) { input.keyEvent(Key::Escape, down); }},
        {"Start", [](Input& input, bool down) { input.padButton(PadButton::Start, down); }},
        {"a key the player gave it",
            [](Input& input, bool down) {
                if (down) {
                    KeyBindings bindings;
                    bindings.rebind("pause", {Key::Tab});
                    input.setBindings(bindings);
                }
                input.keyEvent(Key::Tab, down);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionScreen m(kHudLast, {1280, 720});
        const SceneObject& pause = *m.w.scene().findPath("/GameController/Canvas/PausePanel");
        Input& input = m.w.engine->input();
        for (const bool paused : {true, false, true}) {
            c.press(input, true);
            m.w.frames(1);
            c.press(input, false);
            m.w.frames(1);
            EXPECT_EQ(pause.activeSelf(), paused);
            EXPECT_EQ(m.w.engine->time().paused(), paused);
        }
    }
}

} // namespace
