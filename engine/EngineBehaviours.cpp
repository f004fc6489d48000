#include "engine/EngineBehaviours.h"

#include "engine/AudioEmitter.h"
#include "engine/BehaviourRegistry.h"
#include "engine/MeshRenderer.h"
#include "engine/OverlayLabel.h"
#include "engine/PointLight.h"
#include "engine/SceneLighting.h"
#include "engine/TouchButton.h"
#include "engine/TouchPad.h"
#include "engine/UiButton.h"
#include "engine/UiCanvas.h"
#include "engine/UiImage.h"
#include "engine/UiRect.h"
#include "engine/UiSlider.h"
#include "engine/UiText.h"
#include "engine/ViewCamera.h"

void registerEngineBehaviours(BehaviourRegistry& registry)
{
    registry.add<UiText>();
    registry.add<UiImage>();
    registry.add<UiButton>();
    registry.add<UiSlider>();
    registry.add<AudioEmitter>();
    registry.add<UiRect>();
    registry.add<UiCanvas>();
    registry.add<MeshRenderer>();
    registry.add<ViewCamera>();
    registry.add<SceneLighting>();
    registry.add<PointLight>();
    registry.add<OverlayLabel>();
    registry.add<TouchButton>();
    registry.add<TouchPad>();
}
