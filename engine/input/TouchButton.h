#pragma once

#include "engine/input/KeyBindings.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>
#include <vector>

// An on-screen button of the touch controls (or, with `tap`, a tap area). Its rectangle is its
// object's UI rectangle; it is queried by controlName through TouchControls.
class TouchButton : public Behaviour {
public:
    static constexpr const char* kClassName = "TouchButton";
    static void reflect(ClassBuilder<TouchButton>& c)
    {
        c.field("controlName", &TouchButton::controlName)
            .field("keys", &TouchButton::keys)
            .field("binding", &TouchButton::binding)
            .check(namesAControl<TouchButton>)
            .field("tap", &TouchButton::tap);
    }

    std::string controlName;
    // Keys that press it on a desktop ("Space", "B", ...); on a tap area a key press is a tap.
    std::vector<std::string> keys;
    // A control of the key table ("fire"): its keys, which the player may change, and its pad
    // button press it too.
    std::string binding;
    // A tap area: reports only completed taps, never down, held or up, so that a tap that
    // lands on it does not also read as a press of a button.
    bool tap = false;
};
