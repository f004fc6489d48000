#include "engine/ui/UiInput.h"

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDrawOrder.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"

#include <algorithm>

namespace {

// The topmost active UiButton or UiSlider under the point, among UI objects in drawing order. A
// button outside any canvas is not drawn, so it cannot be pressed.
Behaviour* hit(
    const std::vector<SceneObject*>& drawn, const glm::vec2& point, const glm::ivec2& screen)
{
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        SceneObject& o = **it;
        Behaviour* target = o.getBehaviour<UiButton>();
        if (!target || !target->enabled())
            target = o.getBehaviour<UiSlider>();
        if (target && target->enabled() && UiLayout::rectOf(o, screen).contains(point.x, point.y))
            return target;
    }
    return nullptr;
}

// The objects on canvases that take presses, in drawing order: drawn from the scene's buttons
// and sliders, not from a walk of the whole scene.
std::vector<SceneObject*> pressable(const Scene& scene)
{
    std::vector<SceneObject*> objects;
    for (UiButton* button : scene.findAllBehaviours<UiButton>())
        objects.push_back(&button->object());
    for (UiSlider* slider : scene.findAllBehaviours<UiSlider>())
        objects.push_back(&slider->object());
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    return UiDrawOrder::inScreenOrder(scene, std::move(objects), true);
}

Behaviour* hit(const Scene& scene, const glm::vec2& point, const glm::ivec2& screen)
{
    return hit(pressable(scene), point, screen);
}

// A key taps only a button a finger could: on screen and not under something that takes
// touches (a panel over the pause button).
bool reachable(
    const std::vector<SceneObject*>& drawn, const UiButton& button, const glm::ivec2& screen)
{
    if (!button.isActiveAndEnabled())
        return false;
    const Rect r = UiLayout::rectOf(button.object(), screen);
    return hit(drawn, {r.x + r.width / 2, r.y + r.height / 2}, screen) == &button;
}

void slide(UiSlider& slider, const glm::vec2& point, const glm::ivec2& screen)
{
    const float t
        = UiSlider::fractionAt(UiLayout::rectOf(slider.object(), screen), point.x, point.y);
    slider.setValue(slider.minValue + t * (slider.maxValue - slider.minValue));
}

bool hasKeyDown(const UiButton& button, const Input& input)
{
    for (const std::string& name : button.keys)
        if (const std::optional<Key> key = keyFromName(name); key && input.keyDown(*key))
            return true;
    return !button.binding.empty() && KeyBindings::find(button.binding)
        && input.controlDown(button.binding);
}

bool isPresent(const std::vector<Input::Touch>& pointers, long id)
{
    return std::any_of(
        pointers.begin(), pointers.end(), [&](const Input::Touch& t) { return t.id == id; });
}

} // namespace

std::vector<SceneObject*> UiInput::screenOrder(const Scene& scene)
{
    const UiDrawOrder::Screen screen = UiDrawOrder::of(scene);
    std::vector<SceneObject*> all = screen.outsideCanvases;
    const std::vector<SceneObject*> drawn = UiDrawOrder::canvasObjects(screen);
    all.insert(all.end(), drawn.begin(), drawn.end());
    return all;
}

std::vector<SceneObject*> UiInput::canvasOrder(const Scene& scene)
{
    return UiDrawOrder::canvasObjects(UiDrawOrder::of(scene));
}

bool UiInput::claims(const Scene& scene, const glm::vec2& point, const glm::ivec2& screen)
{
    return hit(scene, point, screen) != nullptr;
}

void UiInput::update(Scene& scene, const Input& input, const glm::ivec2& screen)
{
    pressKeys(scene, input, screen);
    const double now = scene.engine().time().unscaledTime();
    const std::vector<Input::Touch> pointers = input.pointers();
    std::erase_if(presses_, [&](const Press& p) { return !isPresent(pointers, p.pointer); });
    for (const Input::Touch& t : pointers) {
        const bool began = !find(t.id);
        if (began)
            presses_.push_back(pressAt(scene, t.id, t.position - t.delta, screen, now));
        // A copy: forget() below lets go of the press it came from.
        const Press press = *find(t.id);
        const Ref<Behaviour>& target = press.target;
        Behaviour* b = target && target->isActiveAndEnabled() ? target.get() : nullptr;
        if (auto* slider = dynamic_cast<UiSlider*>(b); slider && (began || t.delta != glm::vec2(0)))
            slide(*slider, t.position, screen);
        if (t.phase != Input::Phase::Ended)
            continue;
        forget(t.id);
        if (auto* button = dynamic_cast<UiButton*>(b); button && press.armed)
            release(scene, *button, t.position, screen);
    }
}

void UiInput::pressKeys(Scene& scene, const Input& input, const glm::ivec2& screen)
{
    // Most frames press no key: no walk of the scene for them.
    if (!input.anyKeyDown())
        return;
    std::vector<UiButton*> pressed;
    for (UiButton* button : scene.findAllBehaviours<UiButton>())
        if (hasKeyDown(*button, input))
            pressed.push_back(button);
    if (pressed.empty())
        return;
    const std::vector<SceneObject*> drawn = pressable(scene);
    std::erase_if(pressed, [&](UiButton* button) { return !reachable(drawn, *button, screen); });
    // Clicked after the walk: a click may change the scene's buttons. One that it brings on
    // screen was not there when the key went down, and is not tapped by it.
    for (UiButton* button : pressed)
        button->click();
}

UiInput::Press UiInput::pressAt(
    const Scene& scene, long pointer, const glm::vec2& point, const glm::ivec2& screen, double now)
{
    Behaviour* target = hit(scene, point, screen);
    const auto* button = dynamic_cast<const UiButton*>(target);
    return {pointer, Ref<Behaviour>(target), !button || button->takesPressAt(now)};
}

void UiInput::release(
    const Scene& scene, UiButton& button, const glm::vec2& point, const glm::ivec2& screen)
{
    // Sliding off a button before lifting is how a player takes a press back; a panel that
    // opened over it since takes it back too.
    if (hit(scene, point, screen) == &button)
        button.click();
}

const UiInput::Press* UiInput::find(long pointer) const
{
    for (const Press& p : presses_)
        if (p.pointer == pointer)
            return &p;
    return nullptr;
}

void UiInput::forget(long pointer)
{
    std::erase_if(presses_, [&](const Press& p) { return p.pointer == pointer; });
}
