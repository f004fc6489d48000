#pragma once

class BehaviourRegistry;

// Registers the vehicle classes.
void registerVehicleBehaviours(BehaviourRegistry& registry);
