#include "engine/ui/UiDrawOrder.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiCanvas.h"

#include <algorithm>
#include <utility>

namespace {

struct Found {
    int sortOrder;
    UiDrawOrder::Layer layer;
};

// Depth first; `canvas` is the index in `canvases` of the canvas the object is drawn in, -1
// outside any.
void collect(SceneObject& o, int canvas, std::vector<Found>& canvases, UiDrawOrder::Screen& into)
{
    if (o.destroyed() || !o.activeSelf())
        return;
    // A disabled canvas is not drawn as one: its objects belong to whatever it is in.
    if (const UiCanvas* c = o.getBehaviour<UiCanvas>(); c && c->enabled()) {
        canvases.push_back({c->sortOrder, {&o, {}}});
        canvas = static_cast<int>(canvases.size()) - 1;
    }
    (canvas < 0 ? into.outsideCanvases : canvases[static_cast<size_t>(canvas)].layer.objects)
        .push_back(&o);
    for (size_t i = 0; i < o.childCount(); ++i)
        collect(o.child(i), canvas, canvases, into);
}

} // namespace

UiDrawOrder::Screen UiDrawOrder::of(const Scene& scene)
{
    Screen screen;
    std::vector<Found> canvases;
    for (size_t i = 0; i < scene.rootCount(); ++i)
        collect(scene.rootObject(i), -1, canvases, screen);
    std::stable_sort(canvases.begin(), canvases.end(),
        [](const Found& a, const Found& b) { return a.sortOrder < b.sortOrder; });
    const auto firstAbove = std::find_if(canvases.begin(), canvases.end(),
        [](const Found& f) { return f.sortOrder > UiCanvas::kOverlaySortOrder; });
    canvases.insert(firstAbove, Found {UiCanvas::kOverlaySortOrder, {}});
    for (Found& f : canvases)
        screen.layers.push_back(std::move(f.layer));
    return screen;
}

std::vector<SceneObject*> UiDrawOrder::canvasObjects(const Screen& screen)
{
    std::vector<SceneObject*> all;
    for (const Layer& layer : screen.layers)
        all.insert(all.end(), layer.objects.begin(), layer.objects.end());
    return all;
}
