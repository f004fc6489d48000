#pragma once

#include "engine/physics/RayHit.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"
#include "weapon/ShotJudge.h"

#include <functional>
#include <glm/vec3.hpp>

struct BulletHit;
class ShotLog;

// The rifle's ballistic bullet: it leaves along its object's forward axis at muzzle speed,
// drops under gravity, and faces along its flight. Each physics step it casts a ray along the
// step's path, so it never passes through a thin part; on a hit it leaves its particles, tells
// the HitReceiver on the hit collider, tells whoever waits for it to land, and is gone. Every
// BulletListener hears of it as it starts. Its flight ends in the scene's ShotLog, struck or
// not: the debrief tells every shot.
class Bullet : public Behaviour {
public:
    static constexpr const char* kClassName = "Bullet";
    static void reflect(ClassBuilder<Bullet>& c);

    // Metres a second at the muzzle.
    float Speed = 850.0f;
    // Metres a second squared, straight down.
    float Gravity = 9.81f;
    int Damage = 60;
    // Scales the push a hit gives, along the flight direction.
    int HitForce = 100;
    // Seconds until the bullet is gone, hit or not.
    float LifeTime = 5.0f;
    Ref<SceneObject> ParticleHit;
    float ParticleLifeTime = 5.0f;

    // Where the shot was fired from; set when the bullet starts.
    glm::vec3 StartPoint {0.0f};
    // Run when the bullet first hits something, after the hit is dealt: how the rifle that
    // fired it hears its shot land. Empty when nobody waits for it.
    std::function<void()> onFirstHit;
    // The aim at the trigger pull, set by the rifle that fired it, for the shot's record: the
    // sway's turn in degrees a frame, and whether the breath was held.
    float swayAtPull = 0.0f;
    bool breathHeldAtPull = false;

    const glm::vec3& velocity() const { return velocity_; }
    // The collider the rest of the flight meets first, if nothing moves meanwhile: the same
    // path segments the flight will cast.
    bool predictHit(RayHit& hit) const;

protected:
    void onLoaded() override;
    void onStarted() override;
    void onPhysicsStep() override;
    // A flight that ends without striking anything (its lifetime ran out) is recorded here.
    void onDisabled() override;

private:
    // One physics step of flight under constant gravity, exact for that step.
    struct Step {
        glm::vec3 to;
        glm::vec3 velocity;
    };
    Step stepFrom(const glm::vec3& from, const glm::vec3& velocity, float seconds) const;
    bool castAlong(const glm::vec3& from, const glm::vec3& to, RayHit& hit) const;
    void silenceUnlessEffectsOn();
    void moveTo(const Step& step);
    void strike(const RayHit& hit, float flightTime);
    BulletHit describeHit(const RayHit& hit) const;
    void spawnHitParticles(const RayHit& hit);
    void recordShot(const RayHit* hit, float flightTime);

    glm::vec3 velocity_ {0.0f};
    // Scaled seconds flown so far.
    float flown_ = 0.0f;
    bool flying_ = false;
    ShotJudge judge_;
    // Taken as the flight starts: a scene unloading under a flying bullet makes no new log.
    Ref<ShotLog> log_;
};
