#pragma once

// Between a won mission's result panel and what can play its last kill again (the front end,
// which keeps the run as a replay): the panel offers "Replay shot" while the offer stands, and
// its button asks for it. In the engine's session state.
struct KillCam {
    bool offered = false;
    // Asked for and not yet taken up.
    bool asked = false;
};
