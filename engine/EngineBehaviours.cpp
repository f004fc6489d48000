#include "engine/EngineBehaviours.h"

#include "engine/AudioEmitter.h"
#include "engine/BehaviourRegistry.h"
#include "engine/BoxCollider.h"
#include "engine/CapsuleCollider.h"
#include "engine/CharacterMover.h"
#include "engine/ClipPlayer.h"
#include "engine/MeshCollider.h"
#include "engine/MeshRenderer.h"
#include "engine/OverlayLabel.h"
#include "engine/PhysicsBody.h"
#include "engine/PointLight.h"
#include "engine/RagdollJoint.h"
#include "engine/SceneLighting.h"
#include "engine/SphereCollider.h"
#include "engine/StateAnimator.h"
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
