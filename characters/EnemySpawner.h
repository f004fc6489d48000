#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <string>
#include <vector>

// A box of ground that keeps producing enemies from its templates at random points inside it,
// up to `MaxObject` alive at once and no faster than one every `TimeSpawn` seconds. Its own
// scale is the box (x and z the width and depth) and, with `PlayerEnter`, the reach within
// which a tagged object wakes it (x). It stands above the ground: its ground ray starts at its
// own height, and a ray that starts inside a collider does not meet that collider.
class EnemySpawner : public Behaviour {
public:
    static constexpr const char* kClassName = "EnemySpawner";
    static void reflect(ClassBuilder<EnemySpawner>& c);

    // Metres the ground ray reaches down.
    static constexpr float kGroundReach = 1000.0f;

    // The templates to copy, picked at random in turn.
    std::vector<Ref<SceneObject>> Objectman;
    // Seconds of game time at least between two spawns.
    float TimeSpawn = 3.0f;
    int MaxObject = 10;
    std::string PlayerTag = "Player";
    // Works only while an object tagged `PlayerTag` is within the x scale of it.
    bool PlayerEnter = true;

    // Whether it worked this frame, and how many of its copies still exist.
    bool onActive() const { return OnActive; }
    int objectsNumber() const { return ObjectsNumber; }
    const std::vector<Ref<SceneObject>>& spawned() const { return spawnList; }

    void ObjectExistCheck();
    // The ground straight below `position`, or `position` itself where there is none.
    glm::vec3 DetectGround(const glm::vec3& position) const;

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The frame, step by step.
    bool playerNear() const;
    bool roomForOne() const;
    bool spawnIsDue() const;
    glm::vec3 spawnPoint();
    void spawn(const SceneObject& model, const glm::vec3& at);
    int drawTemplateIndex();

    // Game seconds of the last spawn, or of the start.
    double timetemp = 0.0;
    int indexSpawn = 0;
    // Every copy made; destroyed ones stay as empty entries.
    std::vector<Ref<SceneObject>> spawnList;
    bool OnActive = false;
    int ObjectsNumber = 0;
};
