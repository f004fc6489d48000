/*
 * Builds a motion from keys and samples it at a given time. Both key overloads end in the one that
 * keeps each track sorted by time, which sample relies on for its binary search. Sampling first
 * brings the time into the clip with localTime, then picks the two neighbouring keys and blends
 * them in between.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name))
    // A zero length would make every normalized time infinite.
    , length_(std::max(length, 1e-3f))
    , loop_(loop)
{ }

// The pointer leads into tracks_, so a later key for a new joint can invalidate it.
const AnimationClip::Track* AnimationClip::track(std::string_view joint) const
{
    for (const Track& t : tracks_)
        if (t.joint == joint)
            return &t;
    return nullptr;
}

AnimationClip& AnimationClip::key(
    std::string_view joint, float time, const glm::vec3& eulerDegrees, const glm::vec3& offset)
{
    return key(joint, time, JointPose {rotationFromEuler(eulerDegrees), offset});
}

AnimationClip& AnimationClip::key(std::string_view joint, float time, const JointPose& pose)
{
    auto found = std::find_if(
        tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.joint == joint; });
    if (found == tracks_.end()) {
        tracks_.push_back(Track {std::string(joint), {}});
        found = std::prev(tracks_.end());
    }
    std::vector<Key>& keys = found->keys;
    // A key at an already used time goes after the older one, so sampling at exactly that time
    // gives the newer pose.
    const auto at = std::upper_bound(
        keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    keys.insert(at, Key {time, pose});
    return *this;
}

AnimationClip AnimationClip::renamed(std::string name) const
{
    AnimationClip copy = *this;
    copy.name_ = std::move(name);
    return copy;
}

float AnimationClip::localTime(double time) const
{
    if (!loop_)
        return static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length_)));
    // fmod keeps the sign of the time: with length 2, -0.5 stays -0.5 and becomes 1.5 below.
    const double wrapped = std::fmod(time, static_cast<double>(length_));
    return static_cast<float>(wrapped < 0.0 ? wrapped + length_ : wrapped);
}

JointPose AnimationClip::between(
    const Key& a, const Key& b, float aTime, float bTime, float t) const
{
    const float span = bTime - aTime;
    // A span of zero gives the pose of a instead of a division by zero.
    const float f = span > 0.0f ? std::clamp((t - aTime) / span, 0.0f, 1.0f) : 0.0f;
    return JointPose {
        glm::slerp(a.pose.rotation, b.pose.rotation, f), glm::mix(a.pose.offset, b.pose.offset, f)};
}

JointPose AnimationClip::sample(const Track& track, double time) const
{
    const std::vector<Key>& keys = track.keys;
    if (keys.empty())
        return {};
    const float t = localTime(time);
    const Key& first = keys.front();
    const Key& last = keys.back();
    // Across the seam of a loop, one key is shifted by a whole length. With length 1 and keys at
    // 0.2 and 0.8, time 0.1 blends from -0.2 to 0.2, a fraction of 0.75.
    if (t < first.time)
        return loop_ ? between(last, first, last.time - length_, first.time, t) : first.pose;
    if (t >= last.time)
        return loop_ ? between(last, first, last.time, first.time + length_, t) : last.pose;
    const auto next = std::upper_bound(
        keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& before = *std::prev(next);
    return between(before, *next, before.time, next->time, t);
}

// The engine's Euler order (SceneObject.h): z first, then x, then y.
glm::quat AnimationClip::rotationFromEuler(const glm::vec3& degrees)
{
    // The rightmost factor of a quaternion product acts first.
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0))
        * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}
