#pragma once

#include "core/BulletHit.h"
#include "engine/audio/SoundClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <vector>

// Something a bullet can hit: it sits on a collider, and the bullet calls OnHit on it. The base
// leaves the impact effect; subclasses add what the hit means and call the base at the end.
class HitReceiver : public Behaviour {
public:
    // The object the hit part belongs to (a character's root); the topmost ancestor when unset.
    Ref<SceneObject> RootObject;
    std::vector<SoundClip> Sounds;
    Ref<SceneObject> ImpactEffect;
    // Seconds the impact effect stays.
    float ImpactLifeTime = 10.0f;

    // Called by a bullet whose ray met this object's collider.
    virtual void OnHit(const BulletHit& hit);
    // One of Sounds, at random, from a short-lived object at the point.
    void PlayHitSound(const glm::vec3& point);

    // Lists the base's fields in a subclass's reflect.
    template <class T>
    static void reflectReceiver(ClassBuilder<T>& c)
    {
        c.template field<Ref<SceneObject>>("RootObject", &HitReceiver::RootObject)
            .template field<std::vector<SoundClip>>("Sounds", &HitReceiver::Sounds)
            .template field<Ref<SceneObject>>("ImpactEffect", &HitReceiver::ImpactEffect)
            .template field<float>("ImpactLifeTime", &HitReceiver::ImpactLifeTime);
    }

protected:
    HitReceiver() = default;
    HitReceiver(const HitReceiver&) = default;

    void onLoaded() override;
};
