/*
 * Holds a slider's value and its limits, clamping on reading as well as on writing, since the
 * public limits can change after the value was set.
 */
#pragma once

#include "engine/Behaviour.h"
#include "engine/ClassBuilder.h"

#include <algorithm>

// A UI slider; its value stays between minValue and maxValue.
class UiSlider : public Behaviour {
public:
    static constexpr const char* kClassName = "UiSlider";
    static void reflect(ClassBuilder<UiSlider>& c)
    {
        c.field("minValue", &UiSlider::minValue).field("maxValue", &UiSlider::maxValue).field("value", &UiSlider::value_);
    }

    float minValue = 0.0f;
    float maxValue = 1.0f;

    // The inner max keeps std::clamp's bounds in order: limits 5 and 2 give 5.
    float value() const { return std::clamp(value_, minValue, std::max(minValue, maxValue)); }
    void setValue(float v) { value_ = std::clamp(v, minValue, std::max(minValue, maxValue)); }

private:
    float value_ = 0.0f;
};
