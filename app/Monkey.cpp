#include "app/Monkey.h"

#include "engine/Engine.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <glm/common.hpp>

namespace {

// Fingers down at once, at most: a hand has five, and more would hide the buttons' own faults
// behind a crowd of presses.
constexpr size_t kMostFingers = 3;
// In a frame, one chance in this many that something new starts.
constexpr int kStartChance = 3;

// The behaviours of class T the player could press now: on screen and enabled.
template <class T>
std::vector<T*> pressable(Scene& scene)
{
    std::vector<T*> found = scene.findAllBehaviours<T>();
    std::erase_if(found, [](T* b) { return !b->isActiveAndEnabled(); });
    return found;
}

glm::vec2 centreOf(const Rect& r)
{
    return glm::round(glm::vec2(r.x + r.width / 2, r.y + r.height / 2));
}

} // namespace

void Monkey::beforeFrame(Engine& engine)
{
    carryOn(engine);
    if (engine.scene() && below(kStartChance) == 0)
        startSomething(engine);
}

void Monkey::carryOn(Engine& engine)
{
    Input& input = engine.input();
    const glm::vec2 corner = glm::vec2(engine.screenSize()) - 1.0f;
    for (Finger& f : fingers_) {
        if (--f.framesLeft <= 0) {
            input.fingerUp(f.id, f.at);
            continue;
        }
        const glm::vec2 next = glm::clamp(f.at + f.step, glm::vec2(0.0f), corner);
        if (next != f.at) {
            f.at = next;
            input.fingerMoved(f.id, f.at);
        }
    }
    std::erase_if(fingers_, [](const Finger& f) { return f.framesLeft <= 0; });
    for (HeldKey& k : keys_)
        if (--k.framesLeft <= 0)
            input.keyEvent(k.key, false);
    std::erase_if(keys_, [](const HeldKey& k) { return k.framesLeft <= 0; });
}

// Mostly the buttons, which is where the game's flow turns; a control the scene lacks gives
// way to a touch anywhere.
void Monkey::startSomething(Engine& engine)
{
    const int roll = below(100);
    if (roll < 12) {
        pressKey(engine);
        return;
    }
    if (fingers_.size() >= kMostFingers)
        return;
    const bool done = roll < 62 ? tapButton(engine)
        : roll < 77             ? dragPad(engine)
        : roll < 87             ? slideZoom(engine)
                                : false;
    if (!done)
        touchAnywhere(engine);
}

bool Monkey::tapButton(Engine& engine)
{
    Scene& scene = *engine.scene();
    std::vector<SceneObject*> buttons;
    for (UiButton* b : pressable<UiButton>(scene))
        buttons.push_back(&b->object());
    for (TouchButton* b : pressable<TouchButton>(scene))
        buttons.push_back(&b->object());
    if (buttons.empty())
        return false;
    SceneObject& button = *buttons[static_cast<size_t>(below(static_cast<int>(buttons.size())))];
    // Most taps are quick; some are held, as a finger resting on the fire button.
    const int frames = below(4) == 0 ? between(5, 60) : between(1, 3);
    putDown(engine, centreOf(UiLayout::rectOf(button, engine.screenSize())), {0.0f, 0.0f}, frames);
    return true;
}

bool Monkey::dragPad(Engine& engine)
{
    const std::vector<TouchPad*> pads = pressable<TouchPad>(*engine.scene());
    if (pads.empty())
        return false;
    TouchPad& pad = *pads[static_cast<size_t>(below(static_cast<int>(pads.size())))];
    const Rect r = UiLayout::rectOf(pad.object(), engine.screenSize());
    const glm::vec2 at = glm::round(
        glm::vec2(r.x + r.width * below(101) / 100.0f, r.y + r.height * below(101) / 100.0f));
    const glm::vec2 step(between(-8, 8), between(-8, 8));
    putDown(engine, at, step, between(2, 40));
    return true;
}

bool Monkey::slideZoom(Engine& engine)
{
    const std::vector<UiSlider*> sliders = pressable<UiSlider>(*engine.scene());
    if (sliders.empty())
        return false;
    UiSlider& slider = *sliders[static_cast<size_t>(below(static_cast<int>(sliders.size())))];
    const Rect r = UiLayout::rectOf(slider.object(), engine.screenSize());
    const glm::vec2 at = glm::round(
        glm::vec2(r.x + r.width * below(101) / 100.0f, r.y + r.height * below(101) / 100.0f));
    // Along its length, either way, sometimes off its end.
    const float along = static_cast<float>(between(-12, 12));
    const glm::vec2 step
        = UiSlider::isVertical(r) ? glm::vec2(0.0f, along) : glm::vec2(along, 0.0f);
    putDown(engine, at, step, between(1, 30));
    return true;
}

void Monkey::touchAnywhere(Engine& engine)
{
    const glm::ivec2 screen = engine.screenSize();
    const glm::vec2 at(below(std::max(screen.x, 1)), below(std::max(screen.y, 1)));
    const glm::vec2 step
        = below(2) == 0 ? glm::vec2(0.0f) : glm::vec2(between(-20, 20), between(-20, 20));
    putDown(engine, at, step, between(1, 20));
}

void Monkey::pressKey(Engine& engine)
{
    const Key key = static_cast<Key>(below(static_cast<int>(Key::Count)));
    if (std::any_of(keys_.begin(), keys_.end(), [key](const HeldKey& k) { return k.key == key; }))
        return;
    engine.input().keyEvent(key, true);
    keys_.push_back({key, between(1, 20)});
}

void Monkey::putDown(Engine& engine, const glm::vec2& at, const glm::vec2& step, int frames)
{
    const long id = nextFinger_++;
    engine.input().fingerDown(id, at);
    fingers_.push_back({id, at, step, frames});
}

int Monkey::below(int n)
{
    // The remainder, not a library distribution: its draws are the same on every standard
    // library, so a seed plays the same run wherever it is built.
    return static_cast<int>(random_() % static_cast<uint64_t>(n));
}
