/*
 * Adds the service behaviours to the registry it is given, in one list; another such class needs
 * its include and its own add line here.
 */
#include "services/ServiceBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"
#include "services/AdsController.h"
#include "services/AdsManager.h"
#include "services/AppPromoScript.h"
#include "services/GameManager.h"
#include "services/HouseAdvert.h"
#include "services/RatePrompt.h"

void registerServiceBehaviours(BehaviourRegistry& registry)
{
    registry.add<AdsManager>();
    registry.add<AdsController>();
    registry.add<HouseAdvert>();
    registry.add<AppPromoScript>();
    registry.add<RatePrompt>();
    registry.add<GameManager>();
}
