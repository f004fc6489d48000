/*
 * Gives a bullet's hit its visible and audible traces, each a temporary object that is told at
 * creation when to be destroyed. OnHit leaves the effect by itself, while the sound plays when
 * PlayHitSound is called.
 */
#include "core/HitReceiver.h"

#include "engine/Engine.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

namespace {

constexpr float kHitSoundLifetime = 3.0f;
// Slow motion lowers the hit sound with the time scale, but never below half.
constexpr float kLowestHitSoundPitch = 0.5f;
// Impacts lean down a little from the flight direction.
constexpr float kImpactDownTilt = 0.2f;

} // namespace

void HitReceiver::onLoaded()
{
    // A root set in the scene is kept.
    if (!RootObject)
        RootObject = &object().root();
}

void HitReceiver::PlayHitSound(const glm::vec3& point)
{
    if (Sounds.empty())
        return;
    const int pick = engine().random().range(0, static_cast<int>(Sounds.size()));
    SceneObject& holder = scene().createObject("Hit Sound");
    holder.setPosition(point);
    auto& emitter = holder.addBehaviour<AudioEmitter>();
    emitter.clip = Sounds[static_cast<size_t>(pick)];
    // At a time scale of 0.1 the pitch is 0.5; at 1 it is 1.
    emitter.setPitch(std::max(engine().time().timeScale(), kLowestHitSoundPitch));
    emitter.play();
    holder.destroy(kHitSoundLifetime);
}

void HitReceiver::OnHit(const BulletHit& hit)
{
    const SceneObject* effect = ImpactEffect.get();
    if (!effect)
        return;
    // Level flight along (0, 0, 1) gives (0, -0.2, 1). lookAt takes a point, so this is added to
    // the hit point.
    const glm::vec3 facing = hit.direction - kImpactDownTilt * glm::vec3(0, 1, 0);
    const glm::vec3& point = hit.ray.point;
    SceneObject& impact = scene().instantiate(*effect, point, glm::quat(1, 0, 0, 0));
    impact.lookAt(point + facing);
    impact.destroy(ImpactLifeTime);
}
