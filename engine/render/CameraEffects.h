#pragma once

#include "engine/render/NightLook.h"
#include "engine/render/PostEffect.h"
#include "engine/scene/Ref.h"

#include <array>

class ViewCamera;

// The camera post-effect kit: the vision filters (night vision in one of its looks, thermal
// vision, infrared) drawn over the picture of the current camera. Switching a filter on or
// off starts its blend in or out over kTransitionSeconds. The blends run in real time, so that
// a pause or bullet time does not hold a filter half-way.
//
// One per engine: the engine advances it at the start of every frame and resets it when a
// scene is left, so that nothing of one scene's look reaches the next.
class CameraEffects {
public:
    enum class Filter { Night, Thermal, Infrared };
    static constexpr float kTransitionSeconds = 1.0f;

    // The camera the filters are drawn on. Null, gone, inactive or disabled: none is drawn,
    // though each keeps blending.
    void setCurrentCamera(ViewCamera* camera);
    ViewCamera* currentCamera() const { return camera_.get(); }

    // Switching on a filter that is on, or off one that is off, changes nothing. A new look
    // takes over at once, even while night vision is still blending.
    void nightVisionOn(NightLook::Name look);
    void nightVisionOff() { switchTo(Filter::Night, false); }
    void thermalVisionOn() { switchTo(Filter::Thermal, true); }
    void thermalVisionOff() { switchTo(Filter::Thermal, false); }
    void infraredOn() { switchTo(Filter::Infrared, true); }
    void infraredOff() { switchTo(Filter::Infrared, false); }

    // Whether it is switched on, though it may still be blending in.
    bool isOn(Filter filter) const { return blendOf(filter).on; }
    // 0 to 1: how far it has blended in.
    float amount(Filter filter) const { return blendOf(filter).amount; }
    NightLook::Name nightLook() const { return look_; }

    void advance(float unscaledSeconds);
    // Every filter gone at once, and no current camera.
    void reset();

    // What the full-screen pass draws this frame.
    PostEffect effect() const;

private:
    struct Blend {
        bool on = false;
        float amount = 0.0f;
    };

    void switchTo(Filter filter, bool on) { blendOf(filter).on = on; }
    Blend& blendOf(Filter filter) { return blends_[static_cast<size_t>(filter)]; }
    const Blend& blendOf(Filter filter) const { return blends_[static_cast<size_t>(filter)]; }
    bool cameraShown() const;

    std::array<Blend, 3> blends_ {};
    NightLook::Name look_ = NightLook::Name::Classic;
    Ref<ViewCamera> camera_;
};
