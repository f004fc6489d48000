#include "core/CoreBehaviours.h"

#include "core/GameController.h"
#include "core/NotificationCenter.h"
#include "engine/BehaviourRegistry.h"

void registerCoreBehaviours(BehaviourRegistry& registry)
{
    registry.add<NotificationCenter>();
    registry.add<GameController>();
}
