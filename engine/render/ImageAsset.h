#pragma once

#include <string>

// A picture, named in scene files. The picture itself is drawn in code by the renderer from
// its name; an empty name is no picture.
struct ImageAsset {
    std::string name;

    bool empty() const { return name.empty(); }
    bool operator==(const ImageAsset&) const = default;
};
