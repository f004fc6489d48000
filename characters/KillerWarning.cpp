/*
 * Draws a warning over the screen while some killer is alert. Nothing is stored between frames:
 * countdown() scans the scene afresh, and both the pulsing edge and the number depend on its
 * result.
 */
#include "characters/KillerWarning.h"

#include "characters/killerScript.h"
#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

std::optional<float> KillerWarning::countdown() const
{
    std::optional<float> least;
    // The first alert killer's own time starts the minimum: times of 7.2 and 3.5 give 3.5. Killers
    // in other states do not count.
    for (const killerScript* killer : scene().findAllBehaviours<killerScript>())
        if (killer->state == killerScript::STATE_ALERT)
            least = std::min(least.value_or(killer->ShootingTimer), killer->ShootingTimer);
    if (least)
        return std::max(*least, 0.0f);
    return std::nullopt;
}

float KillerWarning::edgeAlpha() const
{
    if (!countdown())
        return 0.0f;
    // Game time: the pulse holds while the game is paused, as the countdown does.
    const double phase = engine().time().time() * PulsesPerSecond * 2.0 * std::numbers::pi;
    // The sine is shifted into 0 to 1. At 2 pulses a second, 0.125 s gives swing 1 and alpha 0.55;
    // 0.375 s gives swing 0 and alpha 0.55 * 0.35 = 0.1925.
    const float swing = static_cast<float>(0.5 + 0.5 * std::sin(phase));
    return EdgeColor.a * (kFaintestEdge + (1.0f - kFaintestEdge) * swing);
}

void KillerWarning::onOverlay(Overlay& overlay)
{
    const std::optional<float> secondsLeft = countdown();
    if (!secondsLeft)
        return;
    drawEdge(overlay, edgeAlpha());
    drawCountdown(overlay, *secondsLeft);
}

void KillerWarning::drawEdge(Overlay& overlay, float alpha) const
{
    const float w = static_cast<float>(overlay.screenWidth());
    const float h = static_cast<float>(overlay.screenHeight());
    const float e = std::min({EdgeWidth, w / 2, h / 2});
    Color tint = EdgeColor;
    tint.a = alpha;
    const ImageAsset plain {"white"};
    overlay.picture({0, 0, w, e}, plain, tint);
    overlay.picture({0, h - e, w, e}, plain, tint);
    // The side bars fit between the top and bottom ones, so no translucent corner is painted
    // twice. On 1920x1080 they are 1080 - 56 = 1024 high.
    overlay.picture({0, e, e, h - 2 * e}, plain, tint);
    overlay.picture({w - e, e, e, h - 2 * e}, plain, tint);
}

void KillerWarning::drawCountdown(Overlay& overlay, float secondsLeft) const
{
    const float w = static_cast<float>(overlay.screenWidth());
    const float h = static_cast<float>(overlay.screenHeight());
    char text[32];
    std::snprintf(text, sizeof text, "UNDER FIRE %.1f", static_cast<double>(secondsLeft));
    Overlay::Style style;
    style.fontSize = FontSize;
    style.color = CountdownColor;
    style.align = Overlay::Align::MiddleCenter;
    const float height = 2.0f * static_cast<float>(FontSize);
    // At 1920x1080 and font size 26 the box is 52 high with its top at 404, so its middle lies at
    // 430, 110 above the centre.
    overlay.label(
        {w / 2 - kCountdownWidth / 2, h / 2 - kCountdownRise - height / 2, kCountdownWidth, height},
        text, style);
}
