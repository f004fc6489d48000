#pragma once

#include "engine/core/Color.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <algorithm>

// A UI picture, optionally filled only in part (a gauge).
class UiImage : public Behaviour {
public:
    static constexpr const char* kClassName = "UiImage";
    static void reflect(ClassBuilder<UiImage>& c)
    {
        c.field("picture", &UiImage::picture)
            .field("color", &UiImage::color)
            .field("fillAmount", &UiImage::fill_);
    }

    ImageAsset picture;
    Color color = Color::white();

    float fillAmount() const { return std::clamp(fill_, 0.0f, 1.0f); }
    // Kept in 0 to 1.
    void setFillAmount(float amount) { fill_ = std::clamp(amount, 0.0f, 1.0f); }

private:
    float fill_ = 1.0f;
};
