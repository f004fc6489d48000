#include "services/ServiceBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"
#include "services/AppPromoScript.h"
#include "services/GameManager.h"
#include "services/RatePrompt.h"

void registerServiceBehaviours(BehaviourRegistry& registry)
{
    registry.add<AppPromoScript>();
    registry.add<RatePrompt>();
    registry.add<GameManager>();
}
