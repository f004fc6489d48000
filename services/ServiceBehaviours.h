#pragma once

class BehaviourRegistry;

// Registers the classes that call the adverts, analytics, rating and link services.
void registerServiceBehaviours(BehaviourRegistry& registry);
