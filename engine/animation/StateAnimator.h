#pragma once

#include "engine/animation/ClipPlayer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class AnimationClip;

// Picks the motion of its object from boolean parameters set by name, and plays it there the
// way a ClipPlayer would, cross-fading whenever the choice changes. Disabled, it neither
// advances nor poses, and the joints stay as they are.
//
// `states` lists "parameter:clip" pairs in priority order: the first pair whose parameter is
// true names the clip, and `defaultClip` plays while none is. Empty, the characters' table:
//   die:die  isDead:die  firing:fire  isRuning:run  run:run  released:walk  walk:walk  isIdle:idle
// A parameter never set reads false. A clip the `clipSet` does not hold leaves the choice as
// it was.
class StateAnimator : public Behaviour {
public:
    static constexpr const char* kClassName = "StateAnimator";
    static void reflect(ClassBuilder<StateAnimator>& c)
    {
        c.field("states", &StateAnimator::states)
            .field("defaultClip", &StateAnimator::defaultClip)
            .field("fadeLength", &StateAnimator::fadeLength)
            .field("clipSet", &StateAnimator::clipSet);
        c.op("setTrue", &StateAnimator::setTrue)
            .op("setFalse", &StateAnimator::setFalse)
            .op("setBool", &StateAnimator::setBoolText);
    }

    StateAnimator() = default;
    StateAnimator(const StateAnimator& other);

    std::vector<std::string> states;
    std::string defaultClip = "idle";
    float fadeLength = 0.3f;
    std::string clipSet = "humanoid";

    void setBool(std::string_view parameter, bool value);
    bool getBool(std::string_view parameter) const;

    // The clip the parameters choose now.
    std::string chosenClip() const;
    // The clip last chosen and shown; empty before the first frame.
    const std::string& shownClip() const { return shown_; }
    const ClipMixer& mixer() const { return mixer_; }

protected:
    void onFrame() override;

private:
    void setTrue(const std::string& parameter) { setBool(parameter, true); }
    void setFalse(const std::string& parameter) { setBool(parameter, false); }
    // "true", "1" or "false", "0", for calls bound in scene files.
    void setBoolText(const std::string& parameter, const std::string& value);
    const AnimationClip* find(const std::string& clip) const;
    void show(const std::string& clip);

    std::map<std::string, bool, std::less<>> parameters_;
    ClipMixer mixer_;
    std::string shown_;
};
