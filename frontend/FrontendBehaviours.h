#pragma once

class BehaviourRegistry;

// Registers the front-end behaviour classes: splash, menu, settings and panel switching.
void registerFrontendBehaviours(BehaviourRegistry& registry);
