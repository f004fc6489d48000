#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <optional>

class killerScript;

// Tells the player he is being shot at: while any killer is alert, a red edge pulses round the
// screen and the least shooting time any of them has left counts down above the crosshair. It
// only shows what decides the mission (the countdown); the tracers come from the killers.
class KillerWarning : public Behaviour {
public:
    static constexpr const char* kClassName = "KillerWarning";
    static void reflect(ClassBuilder<KillerWarning>& c)
    {
        c.field("EdgeColor", &KillerWarning::EdgeColor)
            .field("EdgeWidth", &KillerWarning::EdgeWidth)
            .check(above(0.0))
            .field("PulsesPerSecond", &KillerWarning::PulsesPerSecond)
            .check(above(0.0))
            .field("CountdownColor", &KillerWarning::CountdownColor)
            .field("FontSize", &KillerWarning::FontSize)
            .check(above(0.0));
    }

    // Alpha is the strongest the edge gets in a pulse.
    Color EdgeColor {0.9f, 0.05f, 0.02f, 0.55f};
    // Pixels, whatever the screen, like the crosshair.
    float EdgeWidth = 28.0f;
    float PulsesPerSecond = 2.0f;
    Color CountdownColor {1.0f, 0.2f, 0.12f, 1.0f};
    int FontSize = 26;
    // Of the strongest edge, the faintest it gets in a pulse: it never quite goes.
    static constexpr float kFaintestEdge = 0.35f;
    // Pixels above the crosshair's centre: clear of a man at full zoom, whom the scope shows some
    // 60 pixels tall, of the killers around him, of the range readout and the kill's score
    // below the crosshair, and under the stage's hint.
    static constexpr float kCountdownRise = 110.0f;
    static constexpr float kCountdownWidth = 320.0f;

    // The least shooting time left of the alert killers; none while no killer is alert.
    std::optional<float> countdown() const;
    // The edge's alpha now, between 0 and EdgeColor's; 0 while no killer is alert.
    float edgeAlpha() const;

protected:
    void onOverlay(Overlay& overlay) override;

private:
    void drawEdge(Overlay& overlay, float alpha) const;
    void drawCountdown(Overlay& overlay, float secondsLeft) const;
};
