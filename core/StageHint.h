#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>
#include <string_view>

// A one-line hint on its object's UiText for the first seconds of a mission: shown at once,
// fading out over its last FadeSeconds, then blank. Game time, so a paused mission keeps it.
class StageHint : public Behaviour {
public:
    static constexpr const char* kClassName = "StageHint";
    static constexpr std::string_view kControlsHint
        = "Zoom with the slider, hold your breath, fire";
    static void reflect(ClassBuilder<StageHint>& c)
    {
        c.field("Text", &StageHint::Text)
            .field("PadText", &StageHint::PadText)
            .field("Seconds", &StageHint::Seconds)
            .check(above(0.0f))
            .field("FadeSeconds", &StageHint::FadeSeconds)
            .check(above(0.0f));
    }

    // A stage with controls of its own says so here.
    std::string Text = std::string(kControlsHint);
    // Shown instead of the default Text while a game controller is what the player last used.
    std::string PadText = "RB and LB zoom, hold A for your breath, RT fires, X reloads";
    float Seconds = 6.0f;
    float FadeSeconds = 1.5f;

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // How much of the label's own opacity shows `elapsed` seconds into the mission.
    float opacityAt(float elapsed) const;
    // A stage's own Text says what to do there and stays; the default one names the controls,
    // those of the pad when the pad was used last.
    const std::string& line() const;

    float elapsed_ = 0.0f;
    // The label's own opacity, which the fade scales.
    float opacity_ = 1.0f;
};
