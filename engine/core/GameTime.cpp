#include "engine/core/GameTime.h"

#include <algorithm>
#include <cmath>

void GameTime::setTimeScale(float scale)
{
    if (std::isfinite(scale) && scale >= 0.0f)
        timeScale_ = scale;
}

void GameTime::setFixedDeltaTime(float seconds)
{
    if (std::isfinite(seconds) && seconds > 0.0f)
        fixedDeltaTime_ = seconds;
}

void GameTime::beginFrame(float unscaledSeconds)
{
    if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0.0f)
        unscaledSeconds = 0.0f;
    unscaledTime_ += unscaledSeconds;
    deltaTime_ = std::min(unscaledSeconds, kMaxFrameDelta) * timeScale();
    time_ += deltaTime_;
    stepBacklog_ += deltaTime_;
    stepsThisFrame_ = 0;
}

bool GameTime::takePhysicsStep()
{
    // A tiny tolerance so that 0.02 s frames take one step each despite float rounding.
    if (stepBacklog_ + 1e-6f < fixedDeltaTime_)
        return false;
    if (stepsThisFrame_ == kMaxStepsPerFrame) {
        stepBacklog_ = 0.0f;
        return false;
    }
    ++stepsThisFrame_;
    stepBacklog_ -= fixedDeltaTime_;
    fixedTime_ += fixedDeltaTime_;
    return true;
}

GameTime::State GameTime::state() const
{
    return {time_, unscaledTime_, fixedTime_, deltaTime_, stepBacklog_, timeScale_, fixedDeltaTime_,
        paused_, targetFrameRate_};
}

void GameTime::setState(const State& state)
{
    time_ = state.time;
    unscaledTime_ = state.unscaledTime;
    fixedTime_ = state.fixedTime;
    deltaTime_ = state.deltaTime;
    stepBacklog_ = state.stepBacklog;
    timeScale_ = state.timeScale;
    fixedDeltaTime_ = state.fixedDeltaTime;
    paused_ = state.paused;
    targetFrameRate_ = state.targetFrameRate;
}
