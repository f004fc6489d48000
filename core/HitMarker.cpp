/*
 * Keeps the latest hit's kind and real time, from which each overlay pass works out whether to
 * draw the mark; a new hit restarts the period.
 */
#include "core/HitMarker.h"

#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Overlay.h"

void HitMarker::onEnabled()
{
    scene().setService(*this);
}

void HitMarker::show(Kind kind)
{
    kind_ = kind;
    shownAt_ = engine().time().unscaledTime();
}

void HitMarker::onOverlay(Overlay& overlay)
{
    // Before the first hit shownAt_ is minus infinity, so this returns.
    if (Image.empty() || engine().time().unscaledTime() >= shownAt_ + ShownFor)
        return;
    const float w = static_cast<float>(overlay.screenWidth());
    const float h = static_cast<float>(overlay.screenHeight());
    overlay.picture({w / 2 - kSize / 2, h / 2 - kSize / 2, kSize, kSize}, Image,
        kind_ == Kind::Kill ? kKillTint : kHitTint);
}
