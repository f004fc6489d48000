#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/render/ImageAsset.h"

#include <string>
#include <vector>

// The immediate-mode overlay: behaviours add labels and pictures during the overlay pass of a
// frame; the window draws them over the scene, and headless runs and tests read them. The list
// is rebuilt every frame.
class Overlay {
public:
    enum class Align {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    struct Style {
        int fontSize = 14;
        Color color = Color::white();
        Align align = Align::UpperLeft;
        std::string skin;
    };
    struct Label {
        Rect rect;
        std::string text;
        Style style;
    };
    struct Picture {
        Rect rect;
        ImageAsset image;
        Color tint;
    };

    void label(const Rect& rect, std::string text, const Style& style);
    void picture(const Rect& rect, const ImageAsset& image, const Color& tint = Color::white());

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);

    const std::vector<Label>& labels() const { return labels_; }
    const std::vector<Picture>& pictures() const { return pictures_; }
    void clear();

private:
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    std::vector<Label> labels_;
    std::vector<Picture> pictures_;
};
