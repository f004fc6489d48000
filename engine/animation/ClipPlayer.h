#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>
#include <string_view>
#include <vector>

class AnimationLibrary;
class SceneObject;
class ViewCamera;

// The playing clips of one animated object and the pose they make together; shared by
// ClipPlayer and StateAnimator.
//
// Each clip has at most one state: its time in seconds since it started and its blend weight.
// A cross-fade moves every weight linearly to its target (1 for the new clip, 0 for the
// others) over the fade, and a faded-out state is dropped. A clip that does not loop stops
// advancing at its end but keeps its weight, so its last pose holds until something else
// plays. The blend gives the rest pose whatever weight the states lack.
//
// Joints are found by name under the animated object, the first match depth first (a name
// with '/' is a path). A joint that is not there is skipped quietly. A joint's rest pose is
// taken when it is first posed; when other code moves a posed joint (the rifle's sway), its
// new place becomes the rest pose the clip is added to.
class ClipMixer {
public:
    struct State {
        const AnimationClip* clip = nullptr;
        double time = 0.0;
        float weight = 0.0f;
        float targetWeight = 0.0f;
        // Weight per second on the way to the target.
        float fadeRate = 0.0f;
        // False once a clip that does not loop reached its end.
        bool running = true;
    };

    ClipMixer() = default;
    // The joints it poses belong to one object: never copied along.
    ClipMixer(const ClipMixer&) = delete;
    ClipMixer& operator=(const ClipMixer&) = delete;

    // Stops the other clips at once. A clip that is still running goes on from where it is.
    void play(const AnimationClip& clip);
    // Fades the clip in and the others out over `seconds` (at once when 0 or less). A clip
    // that is still running goes on from where it is; one that ended starts again.
    void crossFade(const AnimationClip& clip, float seconds);
    // Plays the clip once no clip that is fading in or held at full weight is running.
    void queue(const AnimationClip& clip);
    // Drops every state and the queue; the joints keep their last pose.
    void stopAll();

    const State* state(std::string_view clipName) const;
    bool isPlaying(std::string_view clipName) const;
    // Name of the clip last started or made current, empty before any.
    const std::string& current() const { return current_; }
    void setCurrent(std::string name) { current_ = std::move(name); }
    const std::vector<State>& states() const { return states_; }

    // Moves times and weights on by `seconds` and starts a queued clip that is due.
    void advance(float seconds);
    // Poses the joints under `root` from the states; does nothing while there are none.
    void pose(SceneObject& root);

private:
    struct Joint {
        std::string name;
        Ref<SceneObject> object;
        glm::quat restRotation {1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 restPosition {0.0f};
        JointPose applied;
        // What this mixer last wrote: any other value means someone else moved the joint.
        glm::quat writtenRotation {1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 writtenPosition {0.0f};
        // Blend sums of the current pose.
        glm::quat rotationSum {0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 offsetSum {0.0f};
        float weightSum = 0.0f;
    };

    State* find(std::string_view clipName);
    bool busy() const;
    void fadeWeights(float seconds);
    Joint* joint(SceneObject& root, const std::string& name);
    void accumulate(SceneObject& root, const State& s);
    static void write(Joint& j, float totalWeight);

    std::vector<State> states_;
    std::vector<const AnimationClip*> queue_;
    std::vector<Joint> joints_;
    // Joint names already looked for and not found.
    std::vector<std::string> missing_;
    std::string current_;
};

// Plays named clips on its object's joints: play, cross-fade and queue by name, with a
// normalized time per clip. Each frame it advances by the scaled frame time (so nothing moves
// while the game is paused) and poses the joints; disabled, it neither advances nor poses,
// and the joints stay as they are (a ragdoll takes over from there).
//
// It holds the clips of the AnimationLibrary set `clipSet`, all of them or only those named in
// `clips`; a name it does not hold is ignored.
//
// Culling, when `cullingEnabled`: while the first camera of the scene is farther than
// `cullingDistance`, the clips advance but the joints are not posed. Off by default, since the
// scope shows far figures up close.
class ClipPlayer : public Behaviour {
public:
    static constexpr const char* kClassName = "ClipPlayer";
    static void reflect(ClassBuilder<ClipPlayer>& c)
    {
        c.field("defaultClip", &ClipPlayer::defaultClip)
            .field("playAutomatically", &ClipPlayer::playAutomatically)
            .field("fadeLength", &ClipPlayer::fadeLength)
            .field("cullingEnabled", &ClipPlayer::cullingEnabled)
            .field("cullingDistance", &ClipPlayer::cullingDistance)
            .field("clipSet", &ClipPlayer::clipSet)
            .field("clips", &ClipPlayer::clips);
        c.op("play", &ClipPlayer::playNamed)
            .op("crossFade", &ClipPlayer::crossFadeNamed)
            .op("playQueued", &ClipPlayer::playQueued)
            .op("stopAll", &ClipPlayer::stopAll);
    }

    ClipPlayer() = default;
    ClipPlayer(const ClipPlayer& other);

    // The current clip until another is played; with `playAutomatically`, played whenever the
    // player is enabled with nothing playing.
    std::string defaultClip;
    bool playAutomatically = true;
    // Seconds of the cross-fade that names no length.
    float fadeLength = 0.3f;
    bool cullingEnabled = false;
    float cullingDistance = 300.0f;
    std::string clipSet = "humanoid";
    std::vector<std::string> clips;

    // The clip if this player holds it, else null.
    const AnimationClip* clip(std::string_view name) const;
    bool hasClip(std::string_view name) const { return clip(name) != nullptr; }

    // Stopping every other clip; the clip already playing goes on, one that ended restarts.
    void play(std::string_view name);
    // Plays the current clip.
    void play();
    void crossFade(std::string_view name, float seconds);
    void crossFade(std::string_view name) { crossFade(name, fadeLength); }
    void playQueued(const std::string& name);
    void stopAll() { mixer_.stopAll(); }

    bool isPlaying(std::string_view name) const { return mixer_.isPlaying(name); }
    // The clip's state, null when it is not playing, fading or held.
    const ClipMixer::State* state(std::string_view name) const { return mixer_.state(name); }
    const std::vector<ClipMixer::State>& states() const { return mixer_.states(); }
    // Fraction of one play-through: 0 at its start, 1 at its end. Looping clips wrap back to
    // 0; 0 for a clip without a state.
    float normalizedTime(std::string_view name) const;
    // The same without the wrap: 2.5 after two and a half loops.
    float unwrappedNormalizedTime(std::string_view name) const;

    // The clip play() plays: the last one started or made current, else `defaultClip`.
    const std::string& currentClip() const;
    void setCurrentClip(const std::string& name) { mixer_.setCurrent(name); }

protected:
    void onEnabled() override;
    void onFrame() override;

private:
    void playNamed(const std::string& name) { play(name); }
    void crossFadeNamed(const std::string& name) { crossFade(name); }
    bool culled();

    ClipMixer mixer_;
    Ref<ViewCamera> camera_;
};
