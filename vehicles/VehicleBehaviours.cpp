#include "vehicles/VehicleBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"

void registerVehicleBehaviours(BehaviourRegistry& /*registry*/) { }
