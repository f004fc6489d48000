/*
 * Hands the engine's own behaviour classes to a registry, one add call per class. The class
 * travels as a template argument, with no object or name passed, so its full definition is needed
 * here and each behaviour header above serves one of the calls below. Including a header registers
 * nothing by itself: a new engine behaviour needs both its include and its call.
 */
#include "engine/EngineBehaviours.h"

#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RagdollJoint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PointLight.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/ui/OverlayLabel.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

// Holds no state itself; each class goes into the registry passed in, so a second registry needs
// its own call.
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
    registry.add<ClipPlayer>();
    registry.add<StateAnimator>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<MeshCollider>();
    registry.add<PhysicsBody>();
    registry.add<CharacterMover>();
    registry.add<RagdollJoint>();
}
