#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>

// The mission's score overlay: each kill scores by its shot distance, the longest kill
// distance is kept, and the distance and points of the last kill show for a few seconds.
// It never affects the outcome, the coins or the stored progress.
class ScoreManager : public Behaviour {
public:
    static constexpr const char* kClassName = "ScoreManager";
    static void reflect(ClassBuilder<ScoreManager>& c);

    // Overlay skin; empty draws with the default look.
    std::string skin;
    int Score = 0;
    // World units, shown as metres.
    float BestDistance = 0.0f;

    // score: the kill's base score; distance: the shot distance in world units.
    void AddScore(int score, float distance);

    // The factor of a kill at this distance; each bound belongs to the lower factor.
    static int distanceMultiplier(float distance);

protected:
    void onFrame() override;
    void onOverlay(Overlay& overlay) override;

private:
    float lastestDistance = 0.0f;
    // Game time of the last scored kill.
    float timeTemp = 0.0f;
    bool showdistance = false;
    int scorePlus = 0;
};
