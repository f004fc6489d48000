/*
 * Turns each frame's real duration into scaled time and whole physics steps: beginFrame fills a
 * backlog, which repeated takePhysicsStep calls drain.
 */
#include "engine/core/GameTime.h"

#include <algorithm>
#include <cmath>

void GameTime::setTimeScale(float scale)
{
    if (std::isfinite(scale) && scale >= 0.0f)
        state_.timeScale = scale;
}

void GameTime::setFixedDeltaTime(float seconds)
{
    if (std::isfinite(seconds) && seconds > 0.0f)
        state_.fixedDeltaTime = seconds;
}

void GameTime::beginFrame(float unscaledSeconds)
{
    if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0.0f)
        unscaledSeconds = 0.0f;
    state_.unscaledTime += unscaledSeconds;
    // Capped before scaling: a 2 s stall at scale 0.5 adds 1/6 s here, but 2 s to unscaledTime.
    state_.deltaTime = std::min(unscaledSeconds, kMaxFrameDelta) * timeScale();
    state_.time += state_.deltaTime;
    state_.stepBacklog += state_.deltaTime;
    stepsThisFrame_ = 0;
}

bool GameTime::takePhysicsStep()
{
    // A tiny tolerance so that 0.02 s frames take one step each despite float rounding.
    if (state_.stepBacklog + 1e-6f < state_.fixedDeltaTime)
        return false;
    if (stepsThisFrame_ == kMaxStepsPerFrame) {
        state_.stepBacklog = 0.0f;
        return false;
    }
    ++stepsThisFrame_;
    // The remainder carries over: a 0.05 s backlog gives two 0.02 s steps and keeps 0.01 s.
    state_.stepBacklog -= state_.fixedDeltaTime;
    state_.fixedTime += state_.fixedDeltaTime;
    return true;
}
