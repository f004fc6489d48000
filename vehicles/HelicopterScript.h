#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

// A helicopter that flies straight ahead with its rotors spinning and, once `startAfterdelay`
// has run out, drops `numberOfEnemiesToDrop` copies of `enemy` at `spawnPosition`, one every
// `timeToSpawn` seconds, each turned to face the player; then it flies on at twice its speed.
// One that drops nothing flies at twice its speed from the start: a helicopter waiting on its pad
// has `speed` 0.
//
// `speed` and the rotor turns are the design's per-frame amounts, taken at 60 frames a second
// of scaled game time: the look is the same at any frame rate and nothing moves in a pause.
class HelicopterScript : public Behaviour {
public:
    static constexpr const char* kClassName = "HelicopterScript";
    static void reflect(ClassBuilder<HelicopterScript>& c);

    static constexpr const char* kPlayerTag = "Player";
    // The frame rate the per-frame amounts are meant at.
    static constexpr float kFramesPerSecond = 60.0f;
    // Degrees a frame about each rotor's own z axis: the main rotor, the second.
    static constexpr float kFanTurn = 30.0f;
    static constexpr float kFan2Turn = 20.0f;

    int numberOfEnemiesToDrop = 2;
    // World units a frame along its own heading while it still has enemies to drop.
    float speed = 0.1f;
    // Seconds before the first drop can happen, then seconds between drops.
    float startAfterdelay = 10.0f;
    float timeToSpawn = 5.0f;
    // The template copied for each drop, and the object whose position is the drop point.
    Ref<SceneObject> enemy;
    Ref<SceneObject> spawnPosition;
    // The main and the second rotor: pivots whose own z axis is the spin axis.
    Ref<SceneObject> Fan;
    Ref<SceneObject> Fan2;
    // Seconds since the last drop; the first drop comes as soon as the start delay is over.
    float timer = 0.0f;
    int spawned = 0;

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The frame, step by step.
    void spinRotors(float frames);
    void flyAndDrop(float deltaTime, float frames);
    void drop();

    void fly(float distance);
};
