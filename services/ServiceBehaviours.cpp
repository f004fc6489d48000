#include "services/ServiceBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"
#include "services/AdsController.h"
#include "services/AdsManager.h"
#include "services/HouseAdvert.h"

void registerServiceBehaviours(BehaviourRegistry& registry)
{
    registry.add<AdsManager>();
    registry.add<AdsController>();
    registry.add<HouseAdvert>();
}
