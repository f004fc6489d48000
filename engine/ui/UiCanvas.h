#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

// The root of a UI: the screen's rectangle, with a reference resolution that the layout's pixel
// offsets and font sizes are written for. The canvas scales them by the screen height over
// referenceHeight, so a layout keeps its shape from 800x480 to 2560x1440. Canvases draw over the
// 3D view in order of sortOrder, and the overlay (the scope, the crosshair, the behaviours'
// texts) after those of kOverlaySortOrder and below: a canvas that must stay over the scope has a
// higher one (UiDrawOrder).
class UiCanvas : public Behaviour {
public:
    static constexpr const char* kClassName = "UiCanvas";
    static void reflect(ClassBuilder<UiCanvas>& c)
    {
        c.field("referenceHeight", &UiCanvas::referenceHeight)
            .field("sortOrder", &UiCanvas::sortOrder);
    }

    // The height the shipped layouts and the overlay's texts are written for.
    static constexpr float kDefaultReferenceHeight = 720.0f;
    float referenceHeight = kDefaultReferenceHeight;
    int sortOrder = 0;

    static constexpr int kOverlaySortOrder = 0;
};
