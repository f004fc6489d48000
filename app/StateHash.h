#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

class Scene;
class SceneObject;

// A running 64-bit FNV-1a hash of a run's state, folded frame by frame over the bits of its
// numbers: the same seed and the same arguments give the same hash on one machine, and a run
// that went another way, if only by one bit of one character's pose in one frame, another
// one. The ground for checking replays.
class StateHash {
public:
    void addInteger(int64_t value);
    void addFloat(float value);
    void addText(std::string_view text);
    // The pose of every character of the scene, in scene order: each active object with a
    // CharacterMover or a DamageManager (the bystanders, the targets, the player's rig) in the
    // world, everything below it against its parent, and the count of characters. A null scene
    // adds the count 0.
    void addCharacters(const Scene* scene);

    uint64_t value() const { return hash_; }
    // 16 lowercase hex digits.
    std::string hex() const;

private:
    void addBytes(const void* data, size_t size);
    void addPose(const glm::vec3& position, const glm::quat& rotation);
    // What a character carries, its limbs and the player's camera and rifle: the poses of its
    // active descendants against their parents, which with its own pose in the world fix theirs.
    void addLocalPosesUnder(const SceneObject& object);
    // Depth first from `object`, skipping inactive subtrees; returns the characters added.
    int64_t addCharactersUnder(const SceneObject& object);

    static constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t hash_ = kOffsetBasis;
};
