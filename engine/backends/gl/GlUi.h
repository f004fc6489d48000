#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

class Engine;
class Log;

// Draws the running scene's UI canvases (panels, texts, pictures, buttons, sliders) and the
// overlay, in UiDrawOrder, over whatever is in the framebuffer. Text uses DejaVu Sans through
// stb_truetype; pictures are made in code (Pictures.h). Needs a current OpenGL 3.3 core context.
class GlUi {
public:
    static std::unique_ptr<GlUi> create(Log& log, std::string& error);
    virtual ~GlUi() = default;

    virtual void draw(Engine& engine, const glm::ivec2& size) = 0;
    // Draw calls of the last draw().
    virtual int draws() const = 0;
};
