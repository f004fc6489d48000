/*
 * Folds a run's numbers, texts and character poses byte by byte into one 64-bit value. Everything
 * ends in addBytes, and each step depends on the value before it, so the order of the calls is
 * part of the result. addCharacters walks the scene tree, hands each character's subtree to
 * addLocalPosesUnder and closes with the count.
 */
#include "app/StateHash.h"

#include "core/DamageManager.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <bit>
#include <cinttypes>
#include <cstdio>

void StateHash::addBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        // The exclusive or comes before the multiplication, as FNV-1a has it; swapping them
        // changes every hash.
        hash_ ^= bytes[i];
        hash_ *= kPrime;
    }
}

void StateHash::addInteger(int64_t value)
{
    addBytes(&value, sizeof value);
}

void StateHash::addFloat(float value)
{
    // The bits are hashed, not the value: 0.0 and -0.0 compare equal but hash differently.
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    addBytes(&bits, sizeof bits);
}

void StateHash::addText(std::string_view text)
{
    // The length first: "ab" then "c" is not "a" then "bc".
    addInteger(static_cast<int64_t>(text.size()));
    addBytes(text.data(), text.size());
}

void StateHash::addPose(const glm::vec3& position, const glm::quat& rotation)
{
    for (float v :
        {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w})
        addFloat(v);
}

int64_t StateHash::addCharactersUnder(const SceneObject& object)
{
    if (!object.activeSelf() || object.destroyed())
        return 0;
    // The walk stops at a character. Another one below it is not counted, but its local pose is
    // still added as part of this one's subtree.
    if (object.getBehaviour<CharacterMover>() || object.getBehaviour<DamageManager>()) {
        addPose(object.position(), object.rotation());
        addLocalPosesUnder(object);
        return 1;
    }
    int64_t count = 0;
    for (size_t i = 0; i < object.childCount(); ++i)
        count += addCharactersUnder(object.child(i));
    return count;
}

void StateHash::addLocalPosesUnder(const SceneObject& object)
{
    for (size_t i = 0; i < object.childCount(); ++i) {
        const SceneObject& child = object.child(i);
        if (!child.activeSelf() || child.destroyed())
            continue;
        addPose(child.localPosition(), child.localRotation());
        addLocalPosesUnder(child);
    }
}

void StateHash::addCharacters(const Scene* scene)
{
    int64_t count = 0;
    // A null scene skips the loop, leaving only the count 0 to be added.
    for (size_t i = 0; scene && i < scene->rootCount(); ++i)
        count += addCharactersUnder(scene->rootObject(i));
    addInteger(count);
}

std::string StateHash::hex() const
{
    // Sixteen digits and the closing null; the format pads with leading zeros.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash_);
    return text;
}
