/*
 * Turns each frame's touches, keys and mouse motion into one state per control name, which the
 * query methods read until the next update. An update first rebuilds the list of usable controls,
 * then lets fingers, keys and mouse look add to the states, and only then works out the down and
 * up edges, which need the finished held and pressed flags. Fingers outlive a frame and remember
 * the behaviour they went down on. States are kept by name, so controls that share a name add to
 * the same one.
 */
#include "engine/input/TouchControls.h"

#include "engine/core/GameTime.h"
#include "engine/input/Key.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiDrawOrder.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace {

// Screen pixels (y down) to canvas pixels (y up) times the sensitivity.
glm::vec2 padDrag(const glm::vec2& screenDelta, float scale, float sensitivity)
{
    // At scale 2 and sensitivity 0.5, a finger moving 10 right and 20 down gives (10, -20) / 2 *
    // 0.5 = (2.5, -5).
    return glm::vec2(screenDelta.x, -screenDelta.y) / scale * sensitivity;
}

bool isPresent(const std::vector<Input::Touch>& pointers, long id)
{
    return std::any_of(
        pointers.begin(), pointers.end(), [&](const Input::Touch& t) { return t.id == id; });
}

} // namespace

void TouchControls::update(Scene& scene, const Input& input, const glm::ivec2& screen)
{
    // After prepare() the tokens already match, so names disabled between the load and the first
    // update stay disabled.
    if (sceneLife_ != scene.templateHolder().lifeToken())
        beginScene(scene);
    collectControls(scene, screen);
    track(scene, input, screen);
    readKeys(input);
    lookWithMouse(input);
    for (auto& [name, s] : states_) {
        // A press and release within one frame leaves pressed set and held clear, so down and up
        // are both reported. A second finger on a control already held reports neither.
        s.down = !s.wasHeld && (s.held || s.pressed);
        s.up = (s.wasHeld || s.pressed) && !s.held;
    }
}

// Leaves fingers_ alone: a finger still down across the change of scene stays known, so it does
// not count as a new press on whatever control now lies under it.
void TouchControls::beginScene(Scene& scene)
{
    sceneLife_ = scene.templateHolder().lifeToken();
    collectCandidates(scene);
    disabled_.clear();
    states_.clear();
}

void TouchControls::collectCandidates(const Scene& scene)
{
    candidatesAt_ = scene.changes();
    candidates_.clear();
    std::vector<SceneObject*> objects;
    for (TouchButton* button : scene.findAllBehaviours<TouchButton>())
        objects.push_back(&button->object());
    for (TouchPad* pad : scene.findAllBehaviours<TouchPad>())
        objects.push_back(&pad->object());
    // Sorting by address only brings duplicates together for unique(). An object with two controls
    // is found twice, and its behaviours would otherwise be listed twice.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    // The order found here carries over to controls_, where topmostAt() takes the last match as
    // the topmost.
    for (SceneObject* o : UiDrawOrder::inScreenOrder(scene, objects, false))
        for (size_t i = 0; i < o->behaviourCount(); ++i) {
            Behaviour& b = o->behaviour(i);
            const auto* button = dynamic_cast<const TouchButton*>(&b);
            const auto* pad = dynamic_cast<const TouchPad*>(&b);
            if (button || pad)
                candidates_.push_back({&b, button, pad});
        }
}

void TouchControls::collectControls(const Scene& scene, const glm::ivec2& screen)
{
    // The candidates are raw pointers, so a changed scene must refresh them before addControl()
    // reads through them.
    if (candidatesAt_ != scene.changes())
        collectCandidates(scene);
    controls_.clear();
    for (const Candidate& c : candidates_)
        addControl(c, screen);
    // Only held passes on, as wasHeld; taps, presses and drags start again from nothing. Names
    // without a control drop out, and a disabled name gets a blank state because stateOf() returns
    // null for it.
    std::map<std::string, State, std::less<>> next;
    for (const Control& c : controls_)
        if (const State* old = stateOf(c.name))
            next[c.name].wasHeld = old->held;
        else
            next[c.name];
    states_ = std::move(next);
}

void TouchControls::addControl(const Candidate& candidate, const glm::ivec2& screen)
{
    const Behaviour& behaviour = *candidate.behaviour;
    // A control left out here also loses its finger, since controlOf() no longer finds it. Names
    // switched off by setEnabled() are still listed and are skipped where the list is read.
    if (!behaviour.alive() || !behaviour.enabled())
        return;
    const std::string& name
        = candidate.button ? candidate.button->controlName : candidate.pad->controlName;
    if (name.empty())
        return;
    const SceneObject& o = behaviour.object();
    controls_.push_back({name, candidate.behaviour, candidate.button, candidate.pad,
        UiLayout::rectOf(o, screen), UiLayout::scaleOf(o, screen)});
}

void TouchControls::track(const Scene& scene, const Input& input, const glm::ivec2& screen)
{
    // Unscaled, so that slowed or stopped game time does not stretch the time allowed for a tap.
    const double now = scene.time().unscaledTime();
    const std::vector<Input::Touch> pointers = input.pointers();
    // Drops fingers that vanished without an Ended phase; a later touch with the same id would
    // otherwise continue the old press.
    std::erase_if(fingers_, [&](const Finger& f) { return !isPresent(pointers, f.id); });
    for (const Input::Touch& t : pointers) {
        const bool began = !findFinger(t.id);
        if (began)
            fingers_.push_back(newFinger(scene, t, screen, now));
        Finger& f = *std::find_if(
            fingers_.begin(), fingers_.end(), [&](const Finger& g) { return g.id == t.id; });
        // Runs before the finger is erased, so the frame of the lift still adds its drag and can
        // complete a tap.
        follow(f, t, began, now);
        if (t.phase == Input::Phase::Ended)
            std::erase_if(fingers_, [&](const Finger& g) { return g.id == t.id; });
    }
}

TouchControls::Finger TouchControls::newFinger(
    const Scene& scene, const Input::Touch& touch, const glm::ivec2& screen, double now) const
{
    Finger f;
    f.id = touch.id;
    // Steps back over this frame's motion to where the finger landed: position (110, 50) with
    // delta (10, 0) starts at (100, 50). That point picks the control and is where travel is
    // measured from.
    f.start = touch.position - touch.delta;
    f.startTime = now;
    f.ui = UiInput::claims(scene, f.start, screen);
    if (const Control* c = f.ui ? nullptr : topmostAt(f.start))
        f.owner = Ref<Behaviour>(c->behaviour);
    return f;
}

void TouchControls::follow(Finger& finger, const Input::Touch& touch, bool began, double now)
{
    const Control* c = controlOf(finger);
    if (!c) {
        // Gone for good: a control that comes back does not take a finger already down.
        finger.owner.reset();
        return;
    }
    State& s = states_[c->name];
    // Keeps the maximum, so a finger that strays and returns is still no tap. At scale 2, 60
    // screen pixels are 30 canvas pixels, over the slop of 20.
    finger.travel = std::max(finger.travel, glm::length(touch.position - finger.start) / c->scale);
    // The mouse's drag on a mouse-look pad is in mouseDelta already.
    if (c->pad && !(c->pad->mouseLook && touch.id == Input::kMouseId))
        s.drag += padDrag(touch.delta, c->scale, c->pad->sensitivity);
    const bool ended = touch.phase == Input::Phase::Ended;
    // A tap button never reports down, held or up. For the rest, or-ing keeps a control held when
    // one finger lifts while another stays.
    if (!(c->button && c->button->tap)) {
        s.held = s.held || !ended;
        s.pressed = s.pressed || began;
    }
    // Not limited to tap buttons: a quick touch on a pad or an ordinary button sets tapped as
    // well.
    if (ended && now - finger.startTime <= kTapSeconds && finger.travel <= kTapSlop
        && c->rect.contains(touch.position.x, touch.position.y))
        s.tapped = true;
}

void TouchControls::readKeys(const Input& input)
{
    for (const Control& c : controls_) {
        if (!c.button || isDisabled(c.name))
            continue;
        State& s = states_[c.name];
        for (const std::string& keyName : c.button->keys) {
            const std::optional<Key> key = keyFromName(keyName);
            if (!key)
                continue;
            if (c.button->tap) {
                // A key counts as a tap the moment it goes down, with no release or time limit.
                s.tapped = s.tapped || input.keyDown(*key);
                continue;
            }
            s.held = s.held || input.keyHeld(*key);
            s.pressed = s.pressed || input.keyDown(*key);
        }
        readBinding(*c.button, input, s);
    }
}

void TouchControls::readBinding(const TouchButton& button, const Input& input, State& s)
{
    if (button.binding.empty() || !KeyBindings::find(button.binding))
        return;
    if (button.tap) {
        s.tapped = s.tapped || input.controlDown(button.binding);
        return;
    }
    s.held = s.held || input.controlHeld(button.binding);
    s.pressed = s.pressed || input.controlDown(button.binding);
}

void TouchControls::lookWithMouse(const Input& input)
{
    // track() has already erased a mouse finger that lifted this frame, so the look resumes in
    // that same frame.
    const Finger* mouse = findFinger(Input::kMouseId);
    const Control* mouseOn = mouse ? controlOf(*mouse) : nullptr;
    for (const Control& c : controls_) {
        if (!c.pad || !c.pad->mouseLook || isDisabled(c.name))
            continue;
        // Dragging a slider or another pad with the mouse must not also turn the view; holding
        // a button with it may.
        if (mouse && (mouse->ui || (mouseOn && mouseOn->pad && mouseOn->behaviour != c.behaviour)))
            continue;
        states_[c.name].drag += padDrag(input.mouseDelta(), c.scale, c.pad->sensitivity);
    }
}

const TouchControls::Control* TouchControls::topmostAt(const glm::vec2& point) const
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (!isDisabled(it->name) && it->rect.contains(point.x, point.y))
            return &*it;
    return nullptr;
}

const TouchControls::Control* TouchControls::controlOf(const Finger& finger) const
{
    const Behaviour* owner = finger.owner.get();
    if (!owner)
        return nullptr;
    // Matched by behaviour and not by name, because several controls may share a name and the
    // finger belongs to just one.
    for (const Control& c : controls_)
        if (c.behaviour == owner)
            return isDisabled(c.name) ? nullptr : &c;
    return nullptr;
}

const TouchControls::Finger* TouchControls::findFinger(long id) const
{
    for (const Finger& f : fingers_)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Every query goes through here, so a disabled name reads like one that does not exist.
const TouchControls::State* TouchControls::stateOf(std::string_view name) const
{
    if (isDisabled(name))
        return nullptr;
    const auto it = states_.find(name);
    return it == states_.end() ? nullptr : &it->second;
}

bool TouchControls::buttonDown(std::string_view name) const
{
    const State* s = stateOf(name);
    return s && s->down;
}

bool TouchControls::buttonHeld(std::string_view name) const
{
    const State* s = stateOf(name);
    return s && s->held;
}

bool TouchControls::buttonUp(std::string_view name) const
{
    const State* s = stateOf(name);
    return s && s->up;
}

bool TouchControls::tapped(std::string_view name) const
{
    const State* s = stateOf(name);
    return s && s->tapped;
}

float TouchControls::axis(std::string_view name, std::string_view axisName) const
{
    const State* s = stateOf(name);
    if (!s)
        return 0.0f;
    if (axisName == "Horizontal")
        return s->drag.x;
    return axisName == "Vertical" ? s->drag.y : 0.0f;
}

void TouchControls::setEnabled(std::string_view name, bool enabled)
{
    // A key still held when its name is enabled again gives a new down at the next update, because
    // the cleared state has wasHeld false.
    if (enabled) {
        if (const auto it = disabled_.find(name); it != disabled_.end())
            disabled_.erase(it);
        return;
    }
    disabled_.emplace(name);
    // Nothing of its last frame is reported, nor carried into the next one.
    if (const auto it = states_.find(name); it != states_.end())
        it->second = State {};
}

bool TouchControls::enabled(std::string_view name) const
{
    return stateOf(name) != nullptr;
}
