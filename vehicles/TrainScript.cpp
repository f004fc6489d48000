#include "vehicles/TrainScript.h"

#include "engine/Engine.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

void TrainScript::reflect(ClassBuilder<TrainScript>& c)
{
    c.field("distanceTravel", &TrainScript::distanceTravel)
        .field("timeToArive", &TrainScript::timeToArive)
        .check(above(0.0))
        .field("isReInitialize", &TrainScript::isReInitialize)
        .field("timeToReinitialize", &TrainScript::timeToReinitialize)
        .check(atLeast(0.0).when("isReInitialize"))
        .field("timer", &TrainScript::timer)
        .field("reinitializeTImer", &TrainScript::reinitializeTImer);
}

void TrainScript::onStarted()
{
    soundHorn();
}

void TrainScript::onFrame()
{
    const float deltaTime = engine().time().deltaTime();
    if (timer < timeToArive)
        run(deltaTime);
    else if (isReInitialize)
        pause(deltaTime);
}

void TrainScript::run(float deltaTime)
{
    // The last frame of a run moves only the time left in it, so that a run covers exactly
    // distanceTravel and a repeating train, jumped back by exactly that, never creeps on. The
    // time run is taken from the timer itself, so that its rounding cannot shorten a run either.
    const float before = timer;
    timer += deltaTime;
    const float ran = std::min(timer, timeToArive) - before;
    object().translate({0.0f, 0.0f, distanceTravel / timeToArive * ran});
}

void TrainScript::pause(float deltaTime)
{
    reinitializeTImer += deltaTime;
    if (reinitializeTImer >= timeToReinitialize)
        startAgain();
}

void TrainScript::startAgain()
{
    object().translate({0.0f, 0.0f, -distanceTravel});
    timer = 0.0f;
    reinitializeTImer = 0.0f;
    soundHorn();
}

void TrainScript::soundHorn()
{
    SceneObject* horn = scene().findWithTag(kHornTag);
    if (!horn)
        return;
    if (AudioEmitter* emitter = horn->getBehaviour<AudioEmitter>())
        emitter->play();
}
