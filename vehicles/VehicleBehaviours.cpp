/*
 * Adds the five vehicle behaviours to the registry it is given, by type; a further class needs its
 * own add call and include here.
 */
#include "vehicles/VehicleBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"
#include "vehicles/AICarScript.h"
#include "vehicles/AICarSprawner.h"
#include "vehicles/HelicopterScript.h"
#include "vehicles/RotateAroundTarget.h"
#include "vehicles/TrainScript.h"

void registerVehicleBehaviours(BehaviourRegistry& registry)
{
    registry.add<AICarScript>();
    registry.add<AICarSprawner>();
    registry.add<TrainScript>();
    registry.add<HelicopterScript>();
    registry.add<RotateAroundTarget>();
}
