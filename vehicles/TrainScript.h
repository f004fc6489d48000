#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

// A train that sounds its horn, runs `distanceTravel` along its own heading in `timeToArive`
// seconds and, with `isReInitialize`, jumps back after a pause of `timeToReinitialize` seconds
// and runs again. The horn is the AudioEmitter of the object tagged "TrainHorn"; a scene without
// one runs a silent train. Characters riding it are children of a carriage and move with it.
class TrainScript : public Behaviour {
public:
    static constexpr const char* kClassName = "TrainScript";
    static void reflect(ClassBuilder<TrainScript>& c);

    static constexpr const char* kHornTag = "TrainHorn";

    // World units per run, and seconds per run.
    float distanceTravel = 100.0f;
    float timeToArive = 10.0f;
    bool isReInitialize = false;
    // Seconds of pause at the end of a run before a repeat.
    float timeToReinitialize = 5.0f;
    // Seconds into the current run, and into the pause.
    float timer = 0.0f;
    float reinitializeTImer = 0.0f;

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The frame, step by step.
    void run(float deltaTime);
    void pause(float deltaTime);
    void startAgain();

    void soundHorn();
};
