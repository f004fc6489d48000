#pragma once

#include "engine/core/Color.h"

// How a night-vision sensor shows the dark: the light it gathers, amplified and drawn in the
// colour of its screen. Each of the kit's looks is one named preset of these values.
struct NightLook {
    enum class Name { Classic, RedBurn, PurpleShadow, Pinky, LowLight, FX, Full, Dark, BlueSky };

    // The colour of the lit screen. A channel above 1 saturates first and spills into the
    // others, so the brightest parts burn toward white.
    Color tint;
    // Amplification: a pixel of brightness b shows as 1 - exp(-gain * b).
    float gain = 1.0f;
    // 0 to 1: the sensor's grain, moving every frame.
    float noise = 0.0f;
    // 0 to 1: how dark the edges of the tube's field go.
    float vignette = 0.0f;
    // 0 to 1: how dark the screen's line bands go.
    float scanLines = 0.0f;

    bool operator==(const NightLook&) const = default;

    static NightLook preset(Name name);
};
