#include "services/ServiceBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"

void registerServiceBehaviours(BehaviourRegistry&) { }
