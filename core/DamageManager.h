#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <vector>

// The hit points of a shootable character, on its root object. When they run out it swaps the
// living model for a posed dead body, scores the kill and applies the mission rules to the
// death: it alone decides which deaths count towards the mission's target.
class DamageManager : public Behaviour {
public:
    static constexpr const char* kClassName = "DamageManager";
    static void reflect(ClassBuilder<DamageManager>& c);

    // The damage of a heart or chip zone: it kills anyone, and it is how the heart-shot and
    // chip rules tell a zone kill from any other.
    static constexpr int kZoneKillDamage = 10000;
    // The suffix of head, heart and chip zones; it multiplies the kill score.
    static constexpr int kHeadSuffix = 2;
    static constexpr int kHeadScoreFactor = 5;

    // Dead-body models with the living model's child names; entry i is used for suffix i.
    std::vector<Ref<SceneObject>> deadbody;
    std::vector<SoundClip> hitsound;
    int hp = 100;
    int Score = 10;
    // Seconds the dead body lies before it is removed; 0 or less keeps it for the rest of the
    // mission.
    float DeadBodyLifetime = 5.0f;

    // velosity is the bullet's push; the death handling does not use it.
    void ApplyDamage(int damage, const glm::vec3& velosity, float distance, int suffix);
    void Dead(int suffix);
    void AfterDead(int suffix);
    static void CopyTransformsRecurse(const SceneObject& src, SceneObject& dst);
    // Dresses `dst` and its descendants in the colours of their namesakes under `src`: a scene
    // dresses a character by its parts' colours, which its dead-body template cannot know.
    static void CopyColoursRecurse(const SceneObject& src, SceneObject& dst);

    // Whether this character's death fails the mission as an innocent's does (a bystander, a
    // hostage, an innocent prisoner): the debrief names a shot that hits him.
    bool isBystander() const;

    // Shot distance of the last hit taken, in world units.
    float lastShotDistance() const { return distancedamage; }

protected:
    void onFrame() override;

private:
    void swapForDeadBody(const SceneObject& body);
    void dispatchDeath(int damage);
    void countKill();

    float distancedamage = 0.0f;
};
