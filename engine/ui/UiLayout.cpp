/*
 * Turns a UI object's anchors and offsets into screen pixels. rectOf recurses through the parents
 * until it meets a canvas, which takes the whole screen, and each UiRect on the way back cuts its
 * part out of its parent's rectangle. Offsets grow with the canvas's scale; anchors need none,
 * being shares of a rectangle already in pixels.
 */
#include "engine/ui/UiLayout.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace {

// The nearest canvas wins, and an object with a UiCanvas is its own.
const SceneObject* canvasOf(const SceneObject& object)
{
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->getBehaviour<UiCanvas>())
            return o;
    return nullptr;
}

} // namespace

float UiLayout::scaleOf(const SceneObject& object, const glm::ivec2& screen)
{
    const SceneObject* canvas = canvasOf(object);
    if (!canvas)
        return 1.0f;
    return canvasScale(canvas->getBehaviour<UiCanvas>()->referenceHeight, screen);
}

float UiLayout::canvasScale(float referenceHeight, const glm::ivec2& screen)
{
    // Only height counts: 1080 pixels for a reference of 720 give 1.5. The floors keep the result
    // above zero and the divisor from being zero.
    return static_cast<float>(std::max(screen.y, 1)) / std::max(referenceHeight, 1.0f);
}

float UiLayout::overlayScale(const Overlay& overlay)
{
    return canvasScale(
        UiCanvas::kDefaultReferenceHeight, {overlay.screenWidth(), overlay.screenHeight()});
}

int UiLayout::scaledFont(float size, float scale)
{
    return std::max(1, static_cast<int>(std::lround(size * scale)));
}

Rect UiLayout::rectOf(const SceneObject& object, const glm::ivec2& screen)
{
    const Rect full {0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
    if (object.getBehaviour<UiCanvas>() || !object.parent() || !canvasOf(object))
        return full;
    const Rect parent = rectOf(*object.parent(), screen);
    const UiRect* r = object.getBehaviour<UiRect>();
    if (!r)
        return parent;
    const float scale = scaleOf(object, screen);
    // With a parent 800 wide at x 0, an anchor of 0.5 and an offset of 10 at scale 1.5 give 400 +
    // 15 = 415.
    const float x0 = parent.x + parent.width * r->anchorMin.x + r->offsetMin.x * scale;
    const float y0 = parent.y + parent.height * r->anchorMin.y + r->offsetMin.y * scale;
    const float x1 = parent.x + parent.width * r->anchorMax.x + r->offsetMax.x * scale;
    const float y1 = parent.y + parent.height * r->anchorMax.y + r->offsetMax.y * scale;
    // Corners that cross give an empty rectangle, not one of negative size.
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

Rect UiLayout::safeArea(const glm::ivec2& screen)
{
    const float width = std::max(static_cast<float>(screen.x) - 2 * kSafeMargin, 0.0f);
    const float height = std::max(static_cast<float>(screen.y) - 2 * kSafeMargin, 0.0f);
    return {kSafeMargin, kSafeMargin, width, height};
}
