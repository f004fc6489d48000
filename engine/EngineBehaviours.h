#pragma once

class BehaviourRegistry;

// Registers the engine's own behaviour classes (UI handles, audio).
void registerEngineBehaviours(BehaviourRegistry& registry);
