/*
 * Looks up the damage target once at start, then passes each hit on as damage before the base
 * receiver handles it.
 */
#include "core/HitZone.h"

#include "engine/scene/SceneObject.h"

#include <glm/geometric.hpp>

void HitZone::onStarted()
{
    if (!damageManage && RootObject)
        damageManage = RootObject->getBehaviour<DamageManager>();
}

int HitZone::damageFor(int bulletDamage) const
{
    // Truncated toward zero: 0.5 of 35 takes 17.
    return static_cast<int>(DamageMult * static_cast<float>(bulletDamage));
}

void HitZone::OnHit(const BulletHit& hit)
{
    const float d = glm::distance(hit.startPoint, hit.ray.point);
    // With no DamageManager found, the hit deals no damage but still gets its sound and impact.
    if (DamageManager* target = damageManage.get()) {
        const glm::vec3 push = hit.direction * static_cast<float>(hit.hitForce);
        target->ApplyDamage(damageFor(hit.damage), push, d, Suffix);
    }
    PlayHitSound(hit.ray.point);
    HitReceiver::OnHit(hit);
}
