#include "core/HitZone.h"

#include "engine/scene/SceneObject.h"
#include "weapon/Bullet.h"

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

void HitZone::OnHit(const RayHit& hit, const Bullet& bullet)
{
    const float d = glm::distance(bullet.StartPoint, hit.point);
    if (DamageManager* target = damageManage.get()) {
        const glm::vec3 push = bullet.object().forward() * static_cast<float>(bullet.HitForce);
        target->ApplyDamage(damageFor(bullet.Damage), push, d, Suffix);
    }
    PlayHitSound(hit.point);
    HitReceiver::OnHit(hit, bullet);
}
