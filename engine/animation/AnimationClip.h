#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

// How far a joint is moved from its rest pose: a turn in the joint's own frame (applied after
// its rest rotation) and a shift in its parent's space (added to its rest position).
struct JointPose {
    glm::quat rotation {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 offset {0.0f};
};

// A named motion: for each joint, named as the object under the animated one is named, key
// poses at times in seconds. Between keys the pose is interpolated linearly (slerp for the
// turn), so curves that should look smooth are given with dense keys.
//
// A looping clip runs on from its last key back to its first, so a cycle lists each pose once.
// A clip that does not loop holds its first pose before the first key and its last pose after
// the last one.
class AnimationClip {
public:
    struct Key {
        float time = 0.0f;
        JointPose pose;
    };
    struct Track {
        // Empty: the animated object itself (the rifle's recoil moves the whole model).
        std::string joint;
        std::vector<Key> keys;
    };

    AnimationClip(std::string name, float length, bool loop);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    // The joint's track, or null when the clip leaves it alone.
    const Track* track(std::string_view joint) const;

    // Adds a key; keys may be given in any order. Euler angles are degrees in the engine's
    // order (SceneObject.h), offsets in the parent's space.
    AnimationClip& key(std::string_view joint, float time, const glm::vec3& eulerDegrees,
        const glm::vec3& offset = glm::vec3(0.0f));
    AnimationClip& key(std::string_view joint, float time, const JointPose& pose);

    // The same motion under another name (the characters ask for one motion by several names).
    AnimationClip renamed(std::string name) const;

    // The pose of a track `time` seconds after the clip started: looping clips wrap, the
    // others hold their ends.
    JointPose sample(const Track& track, double time) const;

    static glm::quat rotationFromEuler(const glm::vec3& degrees);

private:
    float localTime(double time) const;
    JointPose between(const Key& a, const Key& b, float aTime, float bTime, float t) const;

    std::string name_;
    float length_;
    bool loop_;
    std::vector<Track> tracks_;
};
