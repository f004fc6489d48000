/*
 * Puts a distance label just off the screen's centre while the view camera is zoomed in. onStarted
 * looks up the game controller once, and onOverlay then asks shown() before it casts a ray and
 * draws. No range is kept between draws, so the text follows the current view.
 */
#include "weapon/RangeReadout.h"

#include "core/GameController.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/UiLayout.h"
#include "weapon/ActionCamera.h"

#include <cmath>

namespace {
constexpr float kMaxRange = 3000.0f;
constexpr const char* kControllerTag = "GameController";
// Placed beside the crosshair, for the canvases' reference height; it scales with them so that
// it reads the same on a small window and on a phone.
constexpr float kOffsetX = 40.0f;
constexpr float kOffsetY = 30.0f;
constexpr float kFontSize = 22.0f;
} // namespace

void RangeReadout::onStarted()
{
    if (const SceneObject* found = scene().findWithTag(kControllerTag))
        controller_ = Ref<GameController>(found->getBehaviour<GameController>());
}

bool RangeReadout::shown() const
{
    // A true result also promises that the camera reference is set, which onOverlay relies on when
    // it uses the camera unchecked.
    const ViewCamera* camera = FPSCamera.get();
    if (!camera || !camera->isActiveAndEnabled() || camera->fieldOfView > ThresholdFOV)
        return false;
    // Without a controller the game counts as not over, so the readout still works.
    const GameController* controller = controller_.get();
    return !engine().time().paused() && !(controller && controller->resultShown())
        && !ActionCamera::followingIn(scene());
}

void RangeReadout::onOverlay(Overlay& overlay)
{
    if (!shown())
        return;
    const ViewCamera* camera = FPSCamera.get();
    const SceneObject& eye = camera->object();
    RayHit hit;
    const bool found = scene().physics().raycast(
        eye.position(), eye.forward(), kMaxRange, hit, PhysicsWorld::RayTargets::NotMovers);
    // Rounded down to whole metres: 412.9 reads "412 M". With nothing struck within kMaxRange it
    // reads "---".
    const std::string text
        = found ? std::to_string(static_cast<int>(std::floor(hit.distance))) + " M" : "---";
    const float w = static_cast<float>(overlay.screenWidth());
    const float h = static_cast<float>(overlay.screenHeight());
    const float scale = UiLayout::overlayScale(overlay);
    const int font = UiLayout::scaledFont(kFontSize, scale);
    // At scale 1 the box starts 40 across and 30 down from the centre and measures 220 by 33.
    overlay.label({w * 0.5f + kOffsetX * scale, h * 0.5f + kOffsetY * scale,
                      10.0f * kFontSize * scale, 1.5f * kFontSize * scale},
        text, {font, {1.0f, 0.55f, 0.1f, 1.0f}, Overlay::Align::MiddleLeft, {}});
}
