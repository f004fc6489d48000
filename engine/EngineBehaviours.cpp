#include "engine/EngineBehaviours.h"

#include "engine/AudioEmitter.h"
#include "engine/BehaviourRegistry.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiSlider.h"
#include "engine/UiText.h"

void registerEngineBehaviours(BehaviourRegistry& registry)
{
    registry.add<UiText>();
    registry.add<UiImage>();
    registry.add<UiButton>();
    registry.add<UiSlider>();
    registry.add<AudioEmitter>();
}
