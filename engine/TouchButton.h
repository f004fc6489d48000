#pragma once

#include "engine/Behaviour.h"
#include "engine/ClassBuilder.h"

#include <string>
#include <vector>

// An on-screen button of the touch controls (or, with `tap`, a tap area). Its rectangle is its
// object's UI rectangle; it is queried by controlName through TouchControls.
class TouchButton : public Behaviour {
public:
    static constexpr const char* kClassName = "TouchButton";
    static void reflect(ClassBuilder<TouchButton>& c)
    {
        c.field("controlName", &TouchButton::controlName).field("keys", &TouchButton::keys).field("tap", &TouchButton::tap);
    }

    std::string controlName;
    // Keys that press it on a desktop ("Space", "B", ...).
    std::vector<std::string> keys;
    // A tap area: reports a completed tap for one frame instead of a held button.
    bool tap = false;
};
