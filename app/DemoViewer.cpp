/*
 * Each frame turns the object from the touch pad, sets the camera's field of view from the zoom
 * slider, then draws a tracer on fire. The slider holds the zoom; the angle derived from it scales
 * the next frame's turning.
 */
#include "app/DemoViewer.h"

#include "engine/Engine.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

#include <algorithm>

namespace {
constexpr float kWideFov = 60.0f;
constexpr float kNarrowFov = 4.0f;
constexpr float kWheelStep = 0.1f;
} // namespace

void DemoViewer::onFrame()
{
    look();
    zoomView();
    shoot();
}

void DemoViewer::look()
{
    TouchControls& touch = engine().touch();
    // Slower when zoomed in, as a scope would feel.
    const float fovFactor = camera ? camera->fieldOfView / kWideFov : 1.0f;
    // With the default 0.15, one pad unit turns 0.15 degrees at a 60 degree view but 0.01 at 4.
    yaw_ += touch.axis(pad, "Horizontal") * degreesPerUnit * fovFactor;
    pitch_ = std::clamp(
        pitch_ - touch.axis(pad, "Vertical") * degreesPerUnit * fovFactor, -60.0f, 60.0f);
    object().setLocalEulerAngles({pitch_, yaw_, 0});
}

void DemoViewer::zoomView()
{
    if (!zoom || !camera)
        return;
    const Input& input = engine().input();
    float steps = input.wheelSteps();
    if (input.controlDown("zoomIn"))
        steps += 1;
    if (input.controlDown("zoomOut"))
        steps -= 1;
    if (steps != 0)
        zoom->setValue(zoom->value() + steps * kWheelStep * (zoom->maxValue - zoom->minValue));
    // The floor avoids dividing by zero when the slider's ends are equal.
    const float range = std::max(zoom->maxValue - zoom->minValue, 1e-6f);
    const float t = (zoom->value() - zoom->minValue) / range;
    // Linear in the angle: halfway gives 60 - 56 * 0.5 = 32 degrees.
    camera->fieldOfView = kWideFov + (kNarrowFov - kWideFov) * t;
}

void DemoViewer::shoot()
{
    if (!engine().touch().buttonDown(fire) || !camera)
        return;
    const SceneObject& eye = camera->object();
    // Starting below the eye keeps the tracer off the view axis, where it would show end-on as a
    // dot.
    const glm::vec3 from = eye.position() + eye.forward() * 2.0f - eye.up() * 0.3f;
    scene().lines().add(from, eye.position() + eye.forward() * 800.0f, 2.0f,
        {1.0f, 0.85f, 0.4f, 1.0f}, 0.4f, engine().time().time());
    ++shots_;
    if (status)
        status->text = "Shots: " + std::to_string(shots_);
}
