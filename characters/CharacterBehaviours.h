#pragma once

class BehaviourRegistry;

// Registers the scripted character classes.
void registerCharacterBehaviours(BehaviourRegistry& registry);
