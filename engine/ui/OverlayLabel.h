#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/ui/Overlay.h"

#include <glm/vec2.hpp>
#include <string>

// A fixed text on the overlay, for test scenes and tools: it adds its label in every overlay
// pass while active.
class OverlayLabel : public Behaviour {
public:
    static constexpr const char* kClassName = "OverlayLabel";
    static void reflect(ClassBuilder<OverlayLabel>& c)
    {
        c.field("text", &OverlayLabel::text)
            .field("position", &OverlayLabel::position)
            .field("size", &OverlayLabel::size)
            .field("fontSize", &OverlayLabel::fontSize)
            .field("color", &OverlayLabel::color);
    }

    std::string text;
    // Pixels from the top-left corner of the screen.
    glm::vec2 position {20.0f, 20.0f};
    glm::vec2 size {300.0f, 40.0f};
    int fontSize = 20;
    Color color = Color::white();

protected:
    void onOverlay(Overlay& overlay) override
    {
        overlay.label({position.x, position.y, size.x, size.y}, text,
            {fontSize, color, Overlay::Align::MiddleLeft, {}});
    }
};
