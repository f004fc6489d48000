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

// The canvas an object is drawn in: the nearest enabled one on it or above it.
SceneObject* canvasOf(SceneObject& object)
{
    for (SceneObject* o = &object; o; o = o->parent())
        if (const UiCanvas* c = o->getBehaviour<UiCanvas>(); c && c->enabled())
            return o;
    return nullptr;
}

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

std::vector<SceneObject*> UiDrawOrder::inScreenOrder(
    const Scene& scene, std::vector<SceneObject*> objects, bool canvasesOnly)
{
    scene.sortInSceneOrder(objects);
    std::vector<std::pair<SceneObject*, SceneObject*>> drawnIn;
    std::vector<SceneObject*> canvases;
    for (SceneObject* o : objects) {
        SceneObject* canvas = canvasOf(*o);
        if (canvasesOnly && !canvas)
            continue;
        drawnIn.emplace_back(o, canvas);
        if (canvas && std::find(canvases.begin(), canvases.end(), canvas) == canvases.end())
            canvases.push_back(canvas);
    }
    // Canvases by sortOrder, in scene order among equal ones; those outside any canvas first.
    scene.sortInSceneOrder(canvases);
    std::stable_sort(canvases.begin(), canvases.end(), [](SceneObject* a, SceneObject* b) {
        return a->getBehaviour<UiCanvas>()->sortOrder < b->getBehaviour<UiCanvas>()->sortOrder;
    });
    auto layerOf = [&](const SceneObject* canvas) {
        return canvas ? 1 + std::find(canvases.begin(), canvases.end(), canvas) - canvases.begin()
                      : 0;
    };
    std::stable_sort(drawnIn.begin(), drawnIn.end(),
        [&](const auto& a, const auto& b) { return layerOf(a.second) < layerOf(b.second); });
    std::vector<SceneObject*> ordered;
    for (const auto& [o, canvas] : drawnIn)
        ordered.push_back(o);
    return ordered;
}
