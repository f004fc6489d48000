/*
 * Collects labels and pictures in two separate lists, each in call order, until both are cleared.
 */
#include "engine/ui/Overlay.h"

void Overlay::label(const Rect& rect, std::string text, const Style& style)
{
    labels_.push_back({rect, std::move(text), style});
}

void Overlay::picture(const Rect& rect, const ImageAsset& image, const Color& tint)
{
    pictures_.push_back({rect, image, tint});
}

void Overlay::setScreenSize(int width, int height)
{
    // Taken as a pair: 0x720 changes neither side, so both stay positive.
    if (width > 0 && height > 0) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
}

void Overlay::clear()
{
    // The screen size is kept.
    labels_.clear();
    pictures_.clear();
}
