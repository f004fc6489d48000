#pragma once

// A screen rectangle in pixels, from the top-left corner of the screen.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    bool contains(float px, float py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const Rect&) const = default;
};
