#pragma once

#include "engine/render/ViewCamera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class GameController;

// While the view is zoomed, shows the range in metres to whatever lies under the crosshair (a
// ray cast from the centre of the view), under the scope. A player's aid only: it reads the
// view and the world and changes nothing. It is not shown while the game is paused or over (a
// panel is up) or while the action camera follows a shot (the player's view is not on screen).
class RangeReadout : public Behaviour {
public:
    static constexpr const char* kClassName = "RangeReadout";
    static void reflect(ClassBuilder<RangeReadout>& c)
    {
        c.field("FPSCamera", &RangeReadout::FPSCamera)
            .field("ThresholdFOV", &RangeReadout::ThresholdFOV);
    }

    Ref<ViewCamera> FPSCamera;
    // At or below this field of view the readout shows (the scope's own threshold).
    float ThresholdFOV = 45.0f;

protected:
    void onStarted() override;
    void onOverlay(Overlay& overlay) override;

private:
    bool shown() const;

    // The mission's controller, which says when the game is over; none in a scene without one.
    Ref<GameController> controller_;
};
