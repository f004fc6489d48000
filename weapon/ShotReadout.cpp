/*
 * Prints the newest entry of the scene's ShotLog as two centred lines near the top of the screen.
 * onStarted finds the game controller, text() builds the words through ShotWords, and onOverlay
 * draws them if shown() allows it. The log is read afresh at each draw, so a new shot replaces the
 * old text without any signal.
 */
#include "weapon/ShotReadout.h"

#include "core/GameController.h"
#include "core/ShotLog.h"
#include "core/ShotWords.h"
#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/UiLayout.h"
#include "weapon/ActionCamera.h"

#include <algorithm>

namespace {
constexpr const char* kControllerTag = "GameController";
// Below the score and the pause button, for the canvases' reference height.
constexpr float kTop = 96.0f;
// The box's width in font sizes, and its height in lines: black on the score's light skin.
constexpr float kWidthInFonts = 40.0f;
constexpr float kLineHeight = 1.4f;
constexpr float kLines = 2.5f;
} // namespace

void ShotReadout::onStarted()
{
    if (const SceneObject* found = scene().findWithTag(kControllerTag))
        controller_ = Ref<GameController>(found->getBehaviour<GameController>());
}

std::string ShotReadout::text() const
{
    // A scene without a log gives the same empty string as a log without shots, and onOverlay
    // draws nothing for either.
    const ShotLog* log = scene().service<ShotLog>();
    if (!log || log->shots.empty())
        return {};
    const Shot& last = log->shots.back();
    std::string s = ShotWords::range(last);
    s.append("   ").append(ShotWords::flightTime(last));
    s.append("   drop ").append(ShotWords::drop(last));
    s.append("   ").append(ShotWords::where(last));
    return s.append("\n").append(ShotWords::why(last));
}

bool ShotReadout::shown() const
{
    const GameController* controller = controller_.get();
    return !engine().time().paused() && !(controller && controller->resultShown())
        && !ActionCamera::followingIn(scene());
}

void ShotReadout::onOverlay(Overlay& overlay)
{
    const std::string lines = text();
    if (lines.empty() || !shown())
        return;
    const float w = static_cast<float>(overlay.screenWidth());
    const float scale = UiLayout::overlayScale(overlay);
    const int font = UiLayout::scaledFont(FontSize, scale);
    // At font size 22 and scale 1 the box is 880 wide; on a screen 600 wide it is cut to 600, so
    // its left edge stays at 0 instead of going negative.
    const float width = std::min(kWidthInFonts * FontSize * scale, w);
    // With the same numbers this is 77, room for the two lines and half a line to spare.
    const float height = kLines * kLineHeight * FontSize * scale;
    overlay.label({0.5f * (w - width), kTop * scale, width, height}, lines,
        {font, Color::black(), Overlay::Align::MiddleCenter, "label"});
}
