#pragma once

#include "engine/render/NightLook.h"

// The full-screen pass after the scene: how far each vision filter has blended in over the
// picture, 0 (not there) to 1 (all of it). They apply in this order, each over what the ones
// before it made. Thermal vision and infrared read each pixel's heat (the alpha of the
// scene's picture, from its material).
struct PostEffect {
    float night = 0.0f;
    float thermal = 0.0f;
    float infrared = 0.0f;
    NightLook nightLook = NightLook::preset(NightLook::Name::Classic);

    // Whether the pass gives back the picture as drawn.
    bool plain() const { return night <= 0.0f && thermal <= 0.0f && infrared <= 0.0f; }
};
