#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>

class GameController;

// Practice on the firing range: after every shot, until the next, the shot's row of the
// debrief's table (range, flight time, drop, where it struck) and what to make of it, at the
// top of the screen. It reads the scene's ShotLog and changes nothing. It is not shown while
// the game is paused or over (the result panel has the whole table) or while the action camera
// follows a shot.
class ShotReadout : public Behaviour {
public:
    static constexpr const char* kClassName = "ShotReadout";
    static void reflect(ClassBuilder<ShotReadout>& c)
    {
        c.field("FontSize", &ShotReadout::FontSize).check(above(0.0f));
    }

    // For the canvases' reference height; it scales with them.
    float FontSize = 22.0f;

    // The readout's two lines for the latest shot; empty before the first.
    std::string text() const;

protected:
    void onStarted() override;
    void onOverlay(Overlay& overlay) override;

private:
    bool shown() const;

    Ref<GameController> controller_;
};
