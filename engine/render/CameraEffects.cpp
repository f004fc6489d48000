#include "engine/render/CameraEffects.h"

#include "engine/render/ViewCamera.h"

#include <algorithm>

namespace {

// A second of frame times does not add up to exactly one: a blend this close to its end is
// there, rather than leaving a filter drawn a hair's breadth on.
constexpr float kSettled = 1e-4f;

float settled(float amount)
{
    if (amount < kSettled)
        return 0.0f;
    return amount > 1.0f - kSettled ? 1.0f : amount;
}

} // namespace

void CameraEffects::setCurrentCamera(ViewCamera* camera)
{
    camera_ = Ref<ViewCamera>(camera);
}

void CameraEffects::nightVisionOn(NightLook::Name look)
{
    look_ = look;
    switchTo(Filter::Night, true);
}

void CameraEffects::advance(float unscaledSeconds)
{
    const float step = std::max(unscaledSeconds, 0.0f) / kTransitionSeconds;
    for (Blend& b : blends_)
        b.amount = settled(b.amount + (b.on ? step : -step));
}

void CameraEffects::reset()
{
    blends_ = {};
    look_ = NightLook::Name::Classic;
    camera_.reset();
}

PostEffect CameraEffects::effect() const
{
    PostEffect e;
    if (!cameraShown())
        return e;
    e.night = amount(Filter::Night);
    e.thermal = amount(Filter::Thermal);
    e.infrared = amount(Filter::Infrared);
    e.nightLook = NightLook::preset(look_);
    return e;
}

bool CameraEffects::cameraShown() const
{
    const ViewCamera* camera = camera_.get();
    return camera && camera->isActiveAndEnabled();
}
