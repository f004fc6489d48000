#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>

// The boss the getaway car (GangsterCar) picks up: he stands where the scene puts him until the
// car announces "CarArrived", then walks to `destination`, the spot by its door; within
// kBoardingRadius of it he announces "OnCriminalReachedAtCar" and takes his own object out of
// the scene: he is in the car, where no bullet reaches him. A shot heard before that makes him
// run back to where he started, for the rest of the scene.
//
// He walks through the CharacterMover on his object; his model, `manInChild`, carries the
// ClipPlayer. He has no death handler: the DamageManager on his object counts his kill.
class GangsterIntoCar : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterIntoCar";
    static void reflect(ClassBuilder<GangsterIntoCar>& c);

    // Radians per second toward where he goes; how near counts as there, in metres.
    static constexpr float kTurnRate = 5.0f;
    static constexpr float kBoardingRadius = 1.0f;
    static constexpr float kHomeRadius = 0.5f;
    // What a shot does to his pace.
    static constexpr float kRunFactor = 2.0f;

    // The spot by the car where he gets in.
    Ref<SceneObject> destination;
    // Metres per second of his walk.
    float speed = 1.0f;
    // His model, with its ClipPlayer.
    Ref<SceneObject> manInChild;

    void OnBulletFire();
    void CarArrived();

    bool alerted() const { return isAlert; }
    bool carArrived() const { return isCarArrived; }
    const glm::vec3& start() const { return startPos; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    void runBack();
    void walkToTheCar();

    bool isAlert = false;
    bool isCarArrived = false;
    glm::vec3 startPos {0.0f};
};
