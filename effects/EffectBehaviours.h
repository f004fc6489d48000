#pragma once

class BehaviourRegistry;

// Registers the view effect classes.
void registerEffectBehaviours(BehaviourRegistry& registry);
