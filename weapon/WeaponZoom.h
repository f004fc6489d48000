#pragma once

#include "engine/core/Rect.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec2.hpp>
#include <string>
#include <vector>

class ViewCamera;

// The aiming picture over the view. While the view camera's field of view is at or below
// ThresholdFOV the view counts as zoomed: the drawable objects under this object are hidden
// and the scope picture covers the screen; otherwise they show and the crosshair is drawn at
// its own size in the centre. Beside a screen wider than the scope's square, black bars close the
// view; while the action camera follows a shot, its view covers the player's and nothing is drawn.
class WeaponZoom : public Behaviour {
public:
    static constexpr const char* kClassName = "WeaponZoom";
    static void reflect(ClassBuilder<WeaponZoom>& c);

    ImageAsset CrosshairImg;
    ImageAsset CrosshairZoom;
    // The camera watched; unset, the scene object named "FPSCamera".
    Ref<ViewCamera> FPSCamera;
    float ThresholdFOV = 45.0f;
    // Whether the view counted as zoomed in the last frame.
    bool IsZoom = false;
    // The objects under this one that carry a renderer.
    std::vector<Ref<SceneObject>> objectTemp;
    // objectTemp has been collected by Hiding.
    bool saved = false;

    void SaveScale();
    void Hiding(bool show);

    // The scope square's side, in screen heights: it overlaps the top and bottom edges.
    static constexpr float kScopeScale = 1.8f;

protected:
    void onLoaded() override;
    void onStarted() override;
    void onFrame() override;
    void onOverlay(Overlay& overlay) override;

private:
    bool zoomedIn(const ViewCamera& camera) const;
    void drawCrosshair(Overlay& overlay);
    void drawScope(Overlay& overlay) const;
    static void drawBars(Overlay& overlay, const Rect& square);
    glm::vec2 crosshairSize();

    // The crosshair's own size, measured once per picture.
    std::string measuredName_;
    glm::vec2 measuredSize_ {0.0f};
};
