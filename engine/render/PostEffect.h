#pragma once

#include "engine/core/Color.h"

#include <string>

// The full-screen pass after the scene. "none" copies the picture through; the vision modes
// set the other looks the renderer knows ("night", "thermal", "infrared") with their settings.
struct PostEffect {
    std::string look = "none";
    Color tint = Color::white();
    // 0 to 1: how strongly the look replaces the plain picture.
    float strength = 1.0f;
    // 0 to 1: grain added over the picture.
    float noise = 0.0f;
};
