#pragma once

class BehaviourRegistry;

// Registers the mission-rule behaviour classes.
void registerCoreBehaviours(BehaviourRegistry& registry);
