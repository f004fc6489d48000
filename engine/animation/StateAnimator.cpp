/*
 * Chooses one clip name per frame from named booleans and plays it through a ClipMixer. onFrame()
 * asks chosenClip(), calls show() when the name differs from shown_, then advances and poses.
 * Setting a parameter only stores a value, so several changes between two frames lead to at most
 * one fade.
 */
#include "engine/animation/StateAnimator.h"

#include "engine/Engine.h"
#include "engine/animation/AnimationLibrary.h"

namespace {

// The parameters the characters set, strongest first: a dead man falls whatever else is set.
const std::vector<std::string>& characterStates()
{
    static const std::vector<std::string> table {
        "die:die",
        "isDead:die",
        "firing:fire",
        "isRuning:run",
        "run:run",
        "released:walk",
        "walk:walk",
        "isIdle:idle",
    };
    return table;
}

} // namespace

// The copy starts with no parameters set and nothing shown.
StateAnimator::StateAnimator(const StateAnimator& other)
    : Behaviour(other)
    , states(other.states)
    , defaultClip(other.defaultClip)
    , fadeLength(other.fadeLength)
    , clipSet(other.clipSet)
{ }

void StateAnimator::setBool(std::string_view parameter, bool value)
{
    if (auto it = parameters_.find(parameter); it != parameters_.end())
        it->second = value;
    else
        parameters_.emplace(std::string(parameter), value);
}

bool StateAnimator::getBool(std::string_view parameter) const
{
    const auto it = parameters_.find(parameter);
    return it != parameters_.end() && it->second;
}

void StateAnimator::setBoolText(const std::string& parameter, const std::string& value)
{
    setBool(parameter, value == "true" || value == "1");
}

std::string StateAnimator::chosenClip() const
{
    for (const std::string& pair : states.empty() ? characterStates() : states) {
        const size_t colon = pair.find(':');
        // A pair without a colon is skipped. "isRuning:run" splits at index 8 into the parameter
        // "isRuning" and the clip "run".
        if (colon != std::string::npos && getBool(std::string_view(pair).substr(0, colon)))
            return pair.substr(colon + 1);
    }
    return defaultClip;
}

const AnimationClip* StateAnimator::find(const std::string& clip) const
{
    const AnimationLibrary* library = AnimationLibrary::named(clipSet);
    return library ? library->find(clip) : nullptr;
}

// The first motion appears at once rather than rising out of the rest pose.
void StateAnimator::show(const std::string& clip)
{
    const AnimationClip* c = find(clip);
    // shown_ stays as it was, so the lookup is tried again each frame while the choice holds.
    if (!c)
        return;
    if (shown_.empty())
        mixer_.play(*c);
    else
        mixer_.crossFade(*c, fadeLength);
    shown_ = clip;
}

void StateAnimator::onFrame()
{
    const std::string chosen = chosenClip();
    // Without this test, crossFade() would run every frame and restart a clip such as "die" each
    // time it ended.
    if (chosen != shown_)
        show(chosen);
    mixer_.advance(engine().time().deltaTime());
    mixer_.pose(object());
}
