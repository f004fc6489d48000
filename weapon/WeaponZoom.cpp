#include "weapon/WeaponZoom.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/Pictures.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Overlay.h"
#include "weapon/ActionCamera.h"

namespace {

constexpr Color kCrosshairTint {1.0f, 1.0f, 1.0f, 0.8f};

// Objects with a renderer among the active descendants of `object`, depth first in child
// order. The overlay's own object is never among them: hiding it would switch the overlay off,
// and nothing would show the hidden objects again.
void collectDrawables(SceneObject& object, std::vector<Ref<SceneObject>>& into)
{
    for (size_t i = 0; i < object.childCount(); ++i) {
        SceneObject& child = object.child(i);
        if (!child.activeSelf() || child.destroyed())
            continue;
        if (child.getBehaviour<MeshRenderer>())
            into.emplace_back(&child);
        collectDrawables(child, into);
    }
}

} // namespace

void WeaponZoom::reflect(ClassBuilder<WeaponZoom>& c)
{
    c.field("CrosshairImg", &WeaponZoom::CrosshairImg)
        .field("CrosshairZoom", &WeaponZoom::CrosshairZoom)
        .field("FPSCamera", &WeaponZoom::FPSCamera)
        .field("ThresholdFOV", &WeaponZoom::ThresholdFOV);
}

void WeaponZoom::SaveScale()
{
    objectTemp.clear();
    collectDrawables(object(), objectTemp);
}

void WeaponZoom::Hiding(bool show)
{
    if (!saved) {
        SaveScale();
        saved = true;
    }
    for (const Ref<SceneObject>& ref : objectTemp)
        if (SceneObject* drawable = ref.get())
            drawable->setActive(show);
}

void WeaponZoom::onLoaded()
{
    // Measured with the scene's load, not in the first frame drawn, which is often the frame
    // of the first shot.
    if (!CrosshairImg.empty())
        crosshairSize();
}

void WeaponZoom::onStarted()
{
    SaveScale();
    if (FPSCamera || !object().parent())
        return;
    if (SceneObject* found = scene().findByName("FPSCamera"))
        FPSCamera = Ref<ViewCamera>(found->getBehaviour<ViewCamera>());
}

void WeaponZoom::onFrame()
{
    const ViewCamera* camera = FPSCamera.get();
    if (!camera)
        return;
    IsZoom = zoomedIn(*camera);
    // Set again every frame, so that objects shown by something else follow the zoom too.
    Hiding(!IsZoom);
}

bool WeaponZoom::zoomedIn(const ViewCamera& camera) const
{
    // A camera that is off shows nothing through the scope, whatever its field of view.
    return camera.fieldOfView <= ThresholdFOV && camera.isActiveAndEnabled();
}

void WeaponZoom::onOverlay(Overlay& overlay)
{
    if (ActionCamera::followingIn(scene()))
        return;
    if (!IsZoom && !CrosshairImg.empty())
        drawCrosshair(overlay);
    else if (IsZoom && !CrosshairZoom.empty())
        drawScope(overlay);
}

void WeaponZoom::drawCrosshair(Overlay& overlay)
{
    const float w = static_cast<float>(overlay.screenWidth());
    const float h = static_cast<float>(overlay.screenHeight());
    const glm::vec2 size = crosshairSize();
    overlay.picture(
        {w / 2 - size.x / 2, h / 2 - size.y / 2, size.x, size.y}, CrosshairImg, kCrosshairTint);
}

void WeaponZoom::drawScope(Overlay& overlay) const
{
    const float w = static_cast<float>(overlay.screenWidth());
    const float h = static_cast<float>(overlay.screenHeight());
    const float size = kScopeScale * h;
    const Rect square {w / 2 - size / 2, h / 2 - size / 2, size, size};
    overlay.picture(square, CrosshairZoom);
    drawBars(overlay, square);
}

void WeaponZoom::drawBars(Overlay& overlay, const Rect& square)
{
    const float w = static_cast<float>(overlay.screenWidth());
    const float h = static_cast<float>(overlay.screenHeight());
    if (square.x <= 0.0f)
        return;
    const ImageAsset plain {"white"};
    overlay.picture({0.0f, 0.0f, square.x, h}, plain, Color::black());
    overlay.picture(
        {square.x + square.width, 0.0f, w - square.x - square.width, h}, plain, Color::black());
}

glm::vec2 WeaponZoom::crosshairSize()
{
    // Pictures are drawn in code: measuring one makes it, so it is done once per name.
    if (measuredName_ != CrosshairImg.name) {
        const Picture picture = Pictures::make(CrosshairImg.name);
        measuredName_ = CrosshairImg.name;
        measuredSize_ = {static_cast<float>(picture.width), static_cast<float>(picture.height)};
    }
    return measuredSize_;
}
