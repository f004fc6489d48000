/*
 * Fills one registry with the behaviour classes of the engine and the game: each module's own
 * function adds its classes, and DemoViewer is added directly. GameSession::start and checkScenes
 * both call it before they make an engine on the registry.
 */
#include "app/GameRegistry.h"

#include "app/DemoViewer.h"
#include "engine/scene/BehaviourRegistry.h"

#include "characters/CharacterBehaviours.h"
#include "core/CoreBehaviours.h"
#include "effects/EffectBehaviours.h"
#include "engine/EngineBehaviours.h"
#include "frontend/FrontendBehaviours.h"
#include "services/ServiceBehaviours.h"
#include "vehicles/VehicleBehaviours.h"
#include "weapon/WeaponBehaviours.h"

void registerAllBehaviours(BehaviourRegistry& registry)
{
    registerEngineBehaviours(registry);
    registerCoreBehaviours(registry);
    registerCharacterBehaviours(registry);
    registerVehicleBehaviours(registry);
    registerEffectBehaviours(registry);
    registerWeaponBehaviours(registry);
    registerServiceBehaviours(registry);
    registerFrontendBehaviours(registry);
    registry.add<DemoViewer>();
}
