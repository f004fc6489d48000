/*
 * Adds CameraPlayController to the given registry, under its own type.
 */
#include "effects/EffectBehaviours.h"

#include "effects/CameraPlayController.h"
#include "engine/scene/BehaviourRegistry.h"

void registerEffectBehaviours(BehaviourRegistry& registry)
{
    registry.add<CameraPlayController>();
}
