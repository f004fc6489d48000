#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class RatePrompt;

// Counts the openings of the game, each start of the scene that holds it, in "gameOpenCounter",
// and hands the count to the rating prompt, which decides whether to ask.
class GameManager : public Behaviour {
public:
    static constexpr const char* kClassName = "GameManager";
    static void reflect(ClassBuilder<GameManager>& c);

    Ref<RatePrompt> ratePrompt;

    void Init();

protected:
    void onStarted() override { Init(); }
};
