#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>

// A UI label. Its state lives here so that headless runs and tests can read what the screen says.
class UiText : public Behaviour {
public:
    static constexpr const char* kClassName = "UiText";
    static void reflect(ClassBuilder<UiText>& c)
    {
        c.field("text", &UiText::text)
            .field("color", &UiText::color)
            .field("fontSize", &UiText::fontSize)
            .field("alignment", &UiText::alignment);
    }

    std::string text;
    Color color = Color::black();
    // In canvas pixels.
    int fontSize = 24;
    // "UpperLeft" ... "MiddleCenter" ... "LowerRight", as Overlay::Align.
    std::string alignment = "MiddleCenter";
};
