#pragma once

#include "engine/core/Color.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <algorithm>
#include <string>

// A UI picture, optionally filled only in part (a gauge): cut at a share of its width
// ("horizontal"), or a sector that sweeps clockwise from twelve o'clock ("radial"), which a round
// button empties around itself.
class UiImage : public Behaviour {
public:
    static constexpr const char* kClassName = "UiImage";
    static void reflect(ClassBuilder<UiImage>& c)
    {
        c.field("picture", &UiImage::picture)
            .field("color", &UiImage::color)
            .field("fillAmount", &UiImage::fill_)
            .field("fillMethod", &UiImage::fillMethod)
            .check([](const UiImage& image) -> std::string {
                return image.fillMethod == "horizontal" || image.fillMethod == "radial"
                    ? ""
                    : "must be \"horizontal\" or \"radial\"";
            });
    }

    ImageAsset picture;
    Color color = Color::white();
    std::string fillMethod = "horizontal";

    float fillAmount() const { return std::clamp(fill_, 0.0f, 1.0f); }
    // Kept in 0 to 1.
    void setFillAmount(float amount) { fill_ = std::clamp(amount, 0.0f, 1.0f); }

private:
    float fill_ = 1.0f;
};
