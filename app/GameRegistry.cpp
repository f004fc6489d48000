#include "app/GameRegistry.h"

#include "core/CoreBehaviours.h"
#include "engine/EngineBehaviours.h"

void registerAllBehaviours(BehaviourRegistry& registry)
{
    registerEngineBehaviours(registry);
    registerCoreBehaviours(registry);
}
