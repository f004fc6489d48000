#pragma once

class BehaviourRegistry;

// Registers the weapon behaviour classes.
void registerWeaponBehaviours(BehaviourRegistry& registry);
