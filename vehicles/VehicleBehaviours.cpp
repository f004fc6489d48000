#include "vehicles/VehicleBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"
#include "vehicles/AICarScript.h"
#include "vehicles/AICarSprawner.h"

void registerVehicleBehaviours(BehaviourRegistry& registry)
{
    registry.add<AICarScript>();
    registry.add<AICarSprawner>();
}
