#pragma once

#include <string_view>

// A game controller's buttons, named by where they sit on an Xbox-style pad. The triggers are
// buttons too: pressed past half their travel.
enum class PadButton {
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Start,
    Back,
    Count
};

// The pad's axes, each from -1 to 1 (the triggers from 0 to 1). Sticks are positive right and
// positive down, as the controller reports them.
enum class PadAxis { RightX, RightY, LeftTrigger, RightTrigger, Count };

// "A", "RB", "RT", "Start": what the HUD and the README call the button.
std::string_view padButtonName(PadButton button);
