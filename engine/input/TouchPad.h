#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>

// An on-screen touch pad: a finger dragged on it gives the axes "Horizontal" and "Vertical"
// (the drag of the frame). Its rectangle is its object's UI rectangle.
class TouchPad : public Behaviour {
public:
    static constexpr const char* kClassName = "TouchPad";
    static void reflect(ClassBuilder<TouchPad>& c)
    {
        c.field("controlName", &TouchPad::controlName)
            .field("sensitivity", &TouchPad::sensitivity)
            .field("mouseLook", &TouchPad::mouseLook);
    }

    std::string controlName;
    // Axis units per canvas pixel of drag.
    float sensitivity = 1.0f;
    // The mouse moves it with no button held too, for relative mouse look on a desktop; it
    // pauses while the left button drags the UI or another control.
    bool mouseLook = false;
};
