/*
 * Flies a shot in fixed physics steps, from onStarted, which sets position and velocity, to either
 * strike or onDisabled. Each step computes the next point, casts the segment leading to it, and
 * moves only if that segment is clear. predictHit walks ahead with the same stepFrom and castAlong
 * without moving the object. flying_ makes sure a flight is recorded once, whichever way it ends.
 */
#include "weapon/Bullet.h"

#include "core/BulletHit.h"
#include "core/HitReceiver.h"
#include "core/SaveKeys.h"
#include "core/ShotLog.h"
#include "engine/Engine.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "weapon/BulletListener.h"

#include <cmath>
#include <glm/geometric.hpp>

void Bullet::reflect(ClassBuilder<Bullet>& c)
{
    c.field("Speed", &Bullet::Speed)
        .field("Gravity", &Bullet::Gravity)
        .field("Damage", &Bullet::Damage)
        .field("HitForce", &Bullet::HitForce)
        .field("LifeTime", &Bullet::LifeTime)
        .field("ParticleHit", &Bullet::ParticleHit)
        .field("ParticleLifeTime", &Bullet::ParticleLifeTime);
}

void Bullet::onLoaded()
{
    silenceUnlessEffectsOn();
}

void Bullet::silenceUnlessEffectsOn()
{
    // The weapon's sound setting: only "fx" 1 lets shot sounds play.
    if (SaveKeys::read(engine().store(), SaveKeys::kFx) == 1)
        return;
    if (AudioEmitter* sound = object().getBehaviour<AudioEmitter>()) {
        // Either order of loading: an emitter loaded before the bullet has already started.
        sound->playOnAwake = false;
        sound->stop();
    }
}

void Bullet::onStarted()
{
    // Started a frame after the rifle made it, so the rifle's aim is in the forward axis.
    StartPoint = object().position();
    velocity_ = object().forward() * Speed;
    flying_ = true;
    object().destroy(LifeTime);
    log_ = Ref<ShotLog>(&ShotLog::of(scene()));
    judge_.aim(scene(), {StartPoint, velocity_, Gravity, object().right(), object().up()});
    // Listeners come last because they may call predictHit at once, which needs velocity_ already
    // set.
    for (BulletListener* listener : scene().findAllBehaviours<BulletListener>())
        listener->bulletFired(*this);
}

void Bullet::onPhysicsStep()
{
    if (!flying_)
        return;
    const float dt = engine().time().fixedDeltaTime();
    const Step next = stepFrom(object().position(), velocity_, dt);
    judge_.flew(object().position(), next.to);
    RayHit hit;
    if (castAlong(object().position(), next.to, hit)) {
        // The share of the step flown before the hit: struck 4.25 m into a 17 m step, part is
        // 0.25, and a dt of 0.02 adds 0.005 s to the flight time. The length cannot be zero here,
        // since castAlong reports no hit for an empty path.
        const float part = hit.distance / glm::length(next.to - object().position());
        strike(hit, flown_ + part * dt);
        return;
    }
    moveTo(next);
    flown_ += dt;
}

Bullet::Step Bullet::stepFrom(const glm::vec3& from, const glm::vec3& velocity, float seconds) const
{
    // Fired level at 850 with a step of 0.02 s, the bullet goes 17 m forward and sinks about 2 mm,
    // leaving with a downward speed of 0.196.
    const glm::vec3 g(0.0f, -Gravity, 0.0f);
    return {from + velocity * seconds + 0.5f * g * seconds * seconds, velocity + g * seconds};
}

bool Bullet::castAlong(const glm::vec3& from, const glm::vec3& to, RayHit& hit) const
{
    const glm::vec3 path = to - from;
    const float length = glm::length(path);
    // A path of no length has no direction, and dividing by it would give the ray an invalid one.
    if (length <= 0.0f)
        return false;
    return scene().physics().raycast(
        from, path / length, length, hit, PhysicsWorld::RayTargets::NotMovers);
}

bool Bullet::predictHit(RayHit& hit) const
{
    const float dt = engine().time().fixedDeltaTime();
    // Rounded up so that a last partial step is still searched: 0.05 s left at 0.02 s a step gives
    // 3 steps.
    const int steps = static_cast<int>(std::ceil((LifeTime - flown_) / dt));
    glm::vec3 at = object().position();
    glm::vec3 velocity = velocity_;
    for (int i = 0; i < steps; ++i) {
        const Step next = stepFrom(at, velocity, dt);
        if (castAlong(at, next.to, hit))
            return true;
        at = next.to;
        velocity = next.velocity;
    }
    return false;
}

void Bullet::moveTo(const Step& step)
{
    object().setPosition(step.to);
    velocity_ = step.velocity;
    // Aims at a point ahead along the new velocity, which keeps the forward axis on the flight
    // path for the hit's direction and the following camera.
    object().lookAt(step.to + velocity_);
}

void Bullet::onDisabled()
{
    if (flying_)
        recordShot(nullptr, flown_);
    flying_ = false;
}

void Bullet::strike(const RayHit& hit, float flightTime)
{
    // Cleared first, so that onDisabled, when the object goes, does not record the same shot again
    // as a miss.
    flying_ = false;
    spawnHitParticles(hit);
    if (hit.object)
        if (HitReceiver* receiver = hit.object->getBehaviour<HitReceiver>())
            receiver->OnHit(describeHit(hit));
    // Logged before onFirstHit runs, so whoever waits for the landing already finds this shot in
    // the log.
    recordShot(&hit, flightTime);
    // After the hit: a target it kills is dead before anyone hears the shot.
    if (onFirstHit)
        onFirstHit();
    object().destroy();
}

BulletHit Bullet::describeHit(const RayHit& hit) const
{
    return {hit, StartPoint, object().forward(), Damage, HitForce};
}

void Bullet::recordShot(const RayHit* hit, float flightTime)
{
    // The log may have gone before the bullet has; the shot is then dropped.
    ShotLog* log = log_.get();
    if (!log)
        return;
    Shot shot = judge_.judge(hit, flightTime);
    shot.sway = swayAtPull;
    shot.breathHeld = breathHeldAtPull;
    log->shots.push_back(shot);
}

void Bullet::spawnHitParticles(const RayHit& hit)
{
    const SceneObject* particles = ParticleHit.get();
    if (!particles)
        return;
    SceneObject& made = scene().instantiate(*particles, hit.point, glm::quat(1, 0, 0, 0));
    // Turns the effect to face straight out of the surface that was hit.
    made.lookAt(hit.point + hit.normal);
    made.destroy(ParticleLifeTime);
}
