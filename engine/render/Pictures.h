#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's pictures, drawn in code by name: the crosshair, the scope with its reticle, button
// icons, the stage pictures, the title. RGBA, 8 bits a channel, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class Pictures {
public:
    // The picture called `name`; a visible placeholder (and false from known()) for a name the
    // game does not draw.
    static Picture make(const std::string& name);
    static bool known(const std::string& name);
    // The desktop's icon, `size` pixels square: drawn at each size rather than scaled, so that
    // its lines stay sharp.
    static Picture appIcon(int size);
};
