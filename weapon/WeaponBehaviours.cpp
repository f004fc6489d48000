#include "weapon/WeaponBehaviours.h"

#include "engine/BehaviourRegistry.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"

void registerWeaponBehaviours(BehaviourRegistry& registry)
{
    registry.add<Bullet>();
    registry.add<ActionCamera>();
}
