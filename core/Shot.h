#pragma once

#include <string>

// One shot of a mission as the debrief tells it: where the bullet went and how the aim was at
// the pull. Plain values in metres, seconds and degrees.
struct Shot {
    enum class Struck {
        // A character the mission allows to be shot.
        Target,
        // Someone whose death fails the mission.
        Bystander,
        // No character: scenery, or nothing at all.
        Miss,
    };

    Struck struck = Struck::Miss;
    // The hit zone's part ("head", "body", "heart", "chip"); empty for a miss.
    std::string zone;
    // The character hit has no hit points left.
    bool killed = false;
    // Metres from the muzzle to what the bullet struck; for a miss beside an aimed character,
    // to that character. 0 when it struck nothing and nobody was aimed at: nothing to measure.
    float range = 0.0f;
    // Seconds of flight over that range.
    float flightTime = 0.0f;
    // Metres the bullet fell below the line it left along, over that flight.
    float drop = 0.0f;
    // A miss beside the character nearest the crosshair at the pull (`aimed`): from the nearest
    // point of his nearest zone to where the bullet passed, across the line of fire. Metres,
    // positive up and to the right as the shooter sees it.
    bool aimed = false;
    float missUp = 0.0f;
    float missRight = 0.0f;
    // Degrees a frame the sway turned the aim by at the pull.
    float sway = 0.0f;
    bool breathHeld = false;

    // Metres between the zone and the bullet's path, for an aimed miss.
    float missBy() const;
    // The way the miss went, the larger of its two parts: "low", "high", "left" or "right".
    const char* missDirection() const;
};
