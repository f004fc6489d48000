#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include "engine/core/Rect.h"

#include <algorithm>

// A UI slider; its value stays between minValue and maxValue. One taller than it is wide runs
// from the bottom (minValue) up; otherwise from the left.
class UiSlider : public Behaviour {
public:
    static constexpr const char* kClassName = "UiSlider";
    static void reflect(ClassBuilder<UiSlider>& c)
    {
        c.field("minValue", &UiSlider::minValue)
            .field("maxValue", &UiSlider::maxValue)
            .field("value", &UiSlider::value_);
    }

    float minValue = 0.0f;
    float maxValue = 1.0f;

    float value() const { return std::clamp(value_, minValue, std::max(minValue, maxValue)); }
    void setValue(float v) { value_ = std::clamp(v, minValue, std::max(minValue, maxValue)); }

    static bool isVertical(const Rect& r) { return r.height > r.width; }
    // Where a screen point falls along a slider drawn in `r`, 0 at the minimum end to 1.
    static float fractionAt(const Rect& r, float x, float y)
    {
        if (isVertical(r))
            return r.height > 0 ? std::clamp((r.y + r.height - y) / r.height, 0.0f, 1.0f) : 0.0f;
        return r.width > 0 ? std::clamp((x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    }

private:
    float value_ = 0.0f;
};
