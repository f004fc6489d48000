#pragma once

class BehaviourRegistry;

// Registers every behaviour class of the engine and the game.
void registerAllBehaviours(BehaviourRegistry& registry);
