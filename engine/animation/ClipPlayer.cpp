/*
 * Plays named clips in two layers: ClipPlayer checks a name against its set and hands the clip to
 * ClipMixer, which keeps the states and writes the blended pose. On a frame, advance() moves times
 * and weights on, then pose() sums the weighted samples per joint and puts the result on top of
 * the joint's rest pose. The mixer caches joints by name with what it last wrote to them, which is
 * how it notices a move made by other code.
 */
#include "engine/animation/ClipPlayer.h"

#include "engine/Engine.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace {

SceneObject* findDescendant(SceneObject& parent, std::string_view name)
{
    // A child's whole subtree is searched before its next sibling, so a deep match under an early
    // child wins over a later direct child.
    for (size_t i = 0; i < parent.childCount(); ++i) {
        SceneObject& c = parent.child(i);
        if (c.name() == name)
            return &c;
        if (SceneObject* deeper = findDescendant(c, name))
            return deeper;
    }
    return nullptr;
}

SceneObject* findJoint(SceneObject& root, const std::string& name)
{
    if (name.empty())
        return &root;
    if (name.find('/') != std::string::npos)
        return root.findPath(name);
    return findDescendant(root, name);
}

float approach(float value, float target, float step)
{
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

} // namespace

ClipMixer::State* ClipMixer::find(std::string_view clipName)
{
    for (State& s : states_)
        if (s.clip->name() == clipName)
            return &s;
    return nullptr;
}

const ClipMixer::State* ClipMixer::state(std::string_view clipName) const
{
    return const_cast<ClipMixer*>(this)->find(clipName);
}

bool ClipMixer::isPlaying(std::string_view clipName) const
{
    const State* s = state(clipName);
    return s && s->running;
}

void ClipMixer::play(const AnimationClip& clip)
{
    State s;
    s.clip = &clip;
    // The old state is copied out before assign() below discards it, so a running clip keeps its
    // time; an ended one starts from 0.
    if (const State* old = find(clip.name()); old && old->running)
        s = *old;
    s.weight = s.targetWeight = 1.0f;
    s.fadeRate = 0.0f;
    states_.assign(1, s);
    queue_.clear();
    current_ = clip.name();
}

void ClipMixer::crossFade(const AnimationClip& clip, float seconds)
{
    if (seconds <= 0.0f) {
        play(clip);
        return;
    }
    if (State* s = find(clip.name())) {
        // Restarting an ended clip resets its time but keeps its weight, so the fade goes on from
        // the present blend.
        if (!s->running)
            *s = State {&clip, 0.0, s->weight, 0.0f, 0.0f, true};
    } else {
        states_.push_back(State {&clip, 0.0, 0.0f, 0.0f, 0.0f, true});
    }
    // Every weight reaches its target at the same moment, so the weights keep a sum of 1.
    for (State& s : states_) {
        s.targetWeight = s.clip->name() == clip.name() ? 1.0f : 0.0f;
        // With idle at 0.6 and walk at 0.4, a 0.5 s fade to run gives rates of 1.2, 0.8 and 2 per
        // second.
        s.fadeRate = std::abs(s.targetWeight - s.weight) / seconds;
    }
    queue_.clear();
    current_ = clip.name();
}

void ClipMixer::queue(const AnimationClip& clip)
{
    if (busy())
        queue_.push_back(&clip);
    else
        play(clip);
}

void ClipMixer::stopAll()
{
    states_.clear();
    queue_.clear();
}

bool ClipMixer::busy() const
{
    // A clip that is fading out or has ended does not hold up the queue; a looping clip does for
    // as long as its target weight is above 0.
    return std::any_of(states_.begin(), states_.end(),
        [](const State& s) { return s.running && s.targetWeight > 0.0f; });
}

void ClipMixer::advance(float seconds)
{
    for (State& s : states_) {
        if (!s.running)
            continue;
        s.time += seconds;
        if (!s.clip->loop() && s.time >= s.clip->length()) {
            // Clamping makes the normalized time end at exactly 1. Looping clips are not wrapped
            // here: their time keeps growing, which unwrappedNormalizedTime() relies on.
            s.time = s.clip->length();
            s.running = false;
        }
    }
    fadeWeights(seconds);
    if (!queue_.empty() && !busy()) {
        const AnimationClip* next = queue_.front();
        // play() empties the queue, so the clips behind the first are saved and put back. At most
        // one queued clip starts per call.
        std::vector<const AnimationClip*> later(queue_.begin() + 1, queue_.end());
        play(*next);
        queue_ = std::move(later);
    }
}

void ClipMixer::fadeWeights(float seconds)
{
    for (State& s : states_)
        s.weight = approach(s.weight, s.targetWeight, s.fadeRate * seconds);
    std::erase_if(
        states_, [](const State& s) { return s.targetWeight <= 0.0f && s.weight <= 0.0f; });
}

ClipMixer::Joint* ClipMixer::joint(SceneObject& root, const std::string& name)
{
    for (Joint& j : joints_)
        if (j.name == name)
            return &j;
    // Remembering failed names spares a search of the whole tree each frame; a joint added later
    // under such a name is not picked up.
    if (std::find(missing_.begin(), missing_.end(), name) != missing_.end())
        return nullptr;
    SceneObject* found = findJoint(root, name);
    if (!found) {
        missing_.push_back(name);
        return nullptr;
    }
    Joint j;
    j.name = name;
    j.object = Ref<SceneObject>(found);
    j.restRotation = j.writtenRotation = found->localRotation();
    j.restPosition = j.writtenPosition = found->localPosition();
    joints_.push_back(std::move(j));
    return &joints_.back();
}

void ClipMixer::accumulate(SceneObject& root, const State& s)
{
    const std::vector<AnimationClip::Track>& tracks = s.clip->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const AnimationClip::Track& track = tracks[i];
        // Clips that name their joints in the order they were first found find each at its own
        // place, without a search by name.
        Joint* j = i < joints_.size() && joints_[i].name == track.joint ? &joints_[i]
                                                                        : joint(root, track.joint);
        if (!j)
            continue;
        const JointPose p = s.clip->sample(track, s.time);
        // Same hemisphere as the rest pose, which every blend includes.
        const glm::quat q = p.rotation.w < 0.0f ? -p.rotation : p.rotation;
        j->rotationSum += s.weight * q;
        j->offsetSum += s.weight * p.offset;
        j->weightSum += s.weight;
    }
}

void ClipMixer::pose(SceneObject& root)
{
    if (states_.empty())
        return;
    // All cached joints are cleared here and written below, even those no current clip has a track
    // for, so these return to rest.
    for (Joint& j : joints_) {
        j.rotationSum = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
        j.offsetSum = glm::vec3(0.0f);
        j.weightSum = 0.0f;
    }
    float total = 0.0f;
    for (const State& s : states_) {
        if (s.weight <= 0.0f)
            continue;
        total += s.weight;
        accumulate(root, s);
    }
    for (Joint& j : joints_)
        write(j, total);
}

void ClipMixer::write(Joint& j, float totalWeight)
{
    SceneObject* o = j.object.get();
    if (!o)
        return;
    // States without a track for this joint, and weight still fading in, hold it at rest.
    const float norm = std::max(totalWeight, 1.0f);
    glm::quat sum = j.rotationSum;
    // Weight not covered counts as the identity rotation (w = 1). With walk alone at 0.25, norm is
    // 1, so 0.75 is added to w and the offset is a quarter of the clip's.
    sum.w += norm - j.weightSum;
    const JointPose blended {glm::normalize(sum), j.offsetSum / norm};
    if (o->localRotation() != j.writtenRotation || o->localPosition() != j.writtenPosition) {
        // The last applied pose is taken back out, so the clip is not added twice: a joint written
        // at 5 with an offset of 2, then moved to 7, gets a rest position of 5.
        j.restRotation = o->localRotation() * glm::inverse(j.applied.rotation);
        j.restPosition = o->localPosition() - j.applied.offset;
    }
    o->setLocalRotation(j.restRotation * blended.rotation);
    o->setLocalPosition(j.restPosition + blended.offset);
    j.applied = blended;
    // Read back from the object, so the next comparison is against what it really holds.
    j.writtenRotation = o->localRotation();
    j.writtenPosition = o->localPosition();
}

// Only settings are copied; the copy starts with an empty mixer. A new setting must be added here
// too.
ClipPlayer::ClipPlayer(const ClipPlayer& other)
    : Behaviour(other)
    , defaultClip(other.defaultClip)
    , playAutomatically(other.playAutomatically)
    , fadeLength(other.fadeLength)
    , cullingEnabled(other.cullingEnabled)
    , cullingDistance(other.cullingDistance)
    , clipSet(other.clipSet)
    , clips(other.clips)
{ }

const AnimationClip* ClipPlayer::clip(std::string_view name) const
{
    const AnimationLibrary* library = AnimationLibrary::named(clipSet);
    if (!library)
        return nullptr;
    if (!clips.empty() && std::find(clips.begin(), clips.end(), name) == clips.end())
        return nullptr;
    return library->find(name);
}

void ClipPlayer::play(std::string_view name)
{
    if (const AnimationClip* c = clip(name))
        mixer_.play(*c);
}

void ClipPlayer::play()
{
    const std::string name = currentClip();
    play(name);
}

void ClipPlayer::crossFade(std::string_view name, float seconds)
{
    if (const AnimationClip* c = clip(name))
        mixer_.crossFade(*c, seconds);
}

void ClipPlayer::playQueued(const std::string& name)
{
    if (const AnimationClip* c = clip(name))
        mixer_.queue(*c);
}

float ClipPlayer::normalizedTime(std::string_view name) const
{
    const float t = unwrappedNormalizedTime(name);
    const ClipMixer::State* s = state(name);
    // A loop at 2.5 gives 0.5, and one at exactly 1 gives 0; a clip that does not loop stays at 1
    // once ended.
    return s && s->clip->loop() ? t - std::floor(t) : t;
}

float ClipPlayer::unwrappedNormalizedTime(std::string_view name) const
{
    const ClipMixer::State* s = state(name);
    return s ? static_cast<float>(s->time / s->clip->length()) : 0.0f;
}

const std::string& ClipPlayer::currentClip() const
{
    return mixer_.current().empty() ? defaultClip : mixer_.current();
}

void ClipPlayer::onEnabled()
{
    // States survive being disabled, so a player enabled again goes on where it was instead of
    // starting the default clip over.
    if (playAutomatically && !defaultClip.empty() && mixer_.states().empty())
        play(defaultClip);
}

void ClipPlayer::onFrame()
{
    // Advancing before the culling test keeps times, fades and the queue going while the joints
    // are not posed.
    mixer_.advance(engine().time().deltaTime());
    if (cullingEnabled && culled())
        return;
    mixer_.pose(object());
}

bool ClipPlayer::culled()
{
    // The camera is kept between frames; with none found, nothing is culled.
    if (!camera_ || !camera_->isActiveAndEnabled())
        camera_ = Ref<ViewCamera>(scene().findBehaviour<ViewCamera>());
    ViewCamera* camera = camera_.get();
    return camera
        && glm::distance(camera->object().position(), object().position()) > cullingDistance;
}
