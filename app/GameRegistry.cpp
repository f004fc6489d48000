#include "app/GameRegistry.h"

#include "app/DemoViewer.h"
#include "engine/scene/BehaviourRegistry.h"

#include "characters/CharacterBehaviours.h"
#include "core/CoreBehaviours.h"
#include "engine/EngineBehaviours.h"
#include "frontend/FrontendBehaviours.h"
#include "weapon/WeaponBehaviours.h"

void registerAllBehaviours(BehaviourRegistry& registry)
{
    registerEngineBehaviours(registry);
    registerCoreBehaviours(registry);
    registerCharacterBehaviours(registry);
    registerWeaponBehaviours(registry);
    registerFrontendBehaviours(registry);
    registry.add<DemoViewer>();
}
