#include "effects/EffectBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"

void registerEffectBehaviours(BehaviourRegistry& /*registry*/) { }
