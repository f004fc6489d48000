#include "app/GameRegistry.h"

#include "app/DemoViewer.h"
#include "engine/BehaviourRegistry.h"

#include "core/CoreBehaviours.h"
#include "engine/EngineBehaviours.h"
#include "weapon/WeaponBehaviours.h"

void registerAllBehaviours(BehaviourRegistry& registry)
{
    registerEngineBehaviours(registry);
    registerCoreBehaviours(registry);
    registerWeaponBehaviours(registry);
    registry.add<DemoViewer>();
}
