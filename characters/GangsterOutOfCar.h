#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <string>

// The target a car brings in: hidden until the car has stopped (GangsterOutOfCar_CAr), he then
// walks to `destination`, and reaching it is an escape. A shot makes him hurry at twice his
// speed. His behaviour and the DamageManager stay on the root object, which never moves; he
// walks as `manInChild`, which carries the model, its ClipPlayer and the ragdoll bodies, and
// whose hit zones pass their damage up to the root. With `isChipShoot` he carries a chip case,
// and only a hit on the case counts (DamageManager's chip rule).
class GangsterOutOfCar : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterOutOfCar";
    static void reflect(ClassBuilder<GangsterOutOfCar>& c);

    // Radians per second toward the destination; how near it counts as there, in metres.
    static constexpr float kTurnRate = 5.0f;
    static constexpr float kArrivalRadius = 1.0f;
    // What a shot does to his pace.
    static constexpr float kHurryFactor = 2.0f;

    Ref<SceneObject> destination;
    // Metres per second while nobody has fired.
    float speed = 1.0f;
    Ref<SceneObject> manInChild;
    // The models whose ClipPlayers stop at his death; one left unset is skipped.
    Ref<SceneObject> Man1;
    Ref<SceneObject> Man2;
    Ref<SceneObject> Man3;
    Ref<SceneObject> Man4;
    bool isChipShoot = false;

    void OnBulletFire();
    // The car's call once it has stopped; he needs nothing from it.
    void manGo();
    void OnDie();
    void disableAnimator();
    void SetKinematic(bool newValue);

    bool alerted() const { return isAlert; }
    bool dead() const { return isDead; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    void SetKinematicText(const std::string& value);
    void stopClips(const Ref<SceneObject>& model);

    bool isAlert = false;
    // Where his root stands; it never moves, only manInChild does.
    glm::vec3 startPos {0.0f};
    bool isDead = false;
};
