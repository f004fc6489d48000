#pragma once

#include <vector>

class Scene;
class SceneObject;

// The order the scene's UI is drawn in, bottom first; of two overlapping things the later one is
// on top. Canvases (objects with an enabled UiCanvas) draw by sortOrder, in scene order among
// equal ones, each with its active objects depth first (parents under children) and a canvas
// nested in another in its own turn. The overlay, where the scope, the crosshair and the
// behaviours' texts are drawn, is one layer among them: it comes after the canvases of sortOrder
// UiCanvas::kOverlaySortOrder and below and before those above, so a HUD that must stay over the
// scope has a sortOrder above it.
class UiDrawOrder {
public:
    // A canvas with its objects, or the overlay (no canvas, no objects).
    struct Layer {
        const SceneObject* canvas = nullptr;
        std::vector<SceneObject*> objects;
        bool isOverlay() const { return canvas == nullptr; }
    };
    struct Screen {
        // Bottom first, the overlay always among them.
        std::vector<Layer> layers;
        // Active objects outside any canvas: not drawn, but a touch control among them covers
        // the whole screen, beneath every canvas.
        std::vector<SceneObject*> outsideCanvases;
    };

    static Screen of(const Scene& scene);
    // Active objects of the scene in the order `of` would put them in, without a walk of the
    // scene: those outside any canvas first (in scene order), then the canvases' objects, bottom
    // first. With canvasesOnly, those outside any canvas are left out.
    static std::vector<SceneObject*> inScreenOrder(
        const Scene& scene, std::vector<SceneObject*> objects, bool canvasesOnly);
    // The canvases' objects of `screen`, bottom first.
    static std::vector<SceneObject*> canvasObjects(const Screen& screen);
};
