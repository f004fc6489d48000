#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

class Engine;
class Log;

// Draws the running scene into the current OpenGL context: every camera in depth order with
// its meshes, sky, fog and lights, the lines, the full-screen pass, then the UI canvases and
// the overlay on top. Needs a current OpenGL 3.3 core context (a Window). The world may be drawn
// at a fraction of the window's size and scaled up to it (a software rasterizer's cost is in
// its pixels); the UI is always drawn at the window's own size.
class Renderer {
public:
    struct Stats {
        // Draw calls of the last frame.
        int draws = 0;
    };

    // Null with `error` set when the context cannot give what the renderer needs.
    static std::unique_ptr<Renderer> create(Log& log, std::string& error);
    virtual ~Renderer() = default;

    virtual void draw(Engine& engine, const glm::ivec2& size) = 0;
    // The share of the window's width and height the world is drawn at from the next frame,
    // kept within kMinRenderScale and 1; 1 (the start) draws it pixel for pixel. A small window
    // keeps enough of its rows for a far target to stay aimable (360; all of a smaller one).
    virtual void setRenderScale(float scale) = 0;
    static constexpr float kMinRenderScale = 0.25f;
    // Writes the last frame drawn as a PNG; false with `error` set when it cannot.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    virtual Stats stats() const = 0;
};
