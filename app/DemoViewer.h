#pragma once

#include "engine/render/ViewCamera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

#include <string>

// The test street's stand-in for the player: it turns its camera with the touch pad, zooms with
// the slider (or the wheel, + and -), and draws a tracer down the view on the fire button, so
// the window, the controls and the lines can be tried before the rifle exists.
class DemoViewer : public Behaviour {
public:
    static constexpr const char* kClassName = "DemoViewer";
    static void reflect(ClassBuilder<DemoViewer>& c)
    {
        c.field("camera", &DemoViewer::camera)
            .field("zoom", &DemoViewer::zoom)
            .field("status", &DemoViewer::status)
            .field("pad", &DemoViewer::pad)
            .field("fire", &DemoViewer::fire)
            .field("degreesPerUnit", &DemoViewer::degreesPerUnit);
    }

    Ref<ViewCamera> camera;
    Ref<UiSlider> zoom;
    Ref<UiText> status;
    std::string pad = "TouchpadGun";
    std::string fire = "ButtonShoot";
    float degreesPerUnit = 0.15f;

protected:
    void onFrame() override;

private:
    void look();
    void zoomView();
    void shoot();

    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    int shots_ = 0;
};
