#pragma once

// The game's clocks. Scaled time drives play, delays and physics; the time scale is 1 in normal
// play and below 1 in slow motion. A pause stops scaled time without forgetting the scale, so
// whatever set it (slow motion) neither ends the pause nor is lost by it. Unscaled time always
// runs.
class GameTime {
public:
    // Seconds of scaled game time since the engine started (double: a session of hours must
    // still time 2 s delays to the frame), and in the current frame.
    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    double unscaledTime() const { return unscaledTime_; }

    // The scale scaled time runs at: 0 while paused.
    float timeScale() const { return paused_ ? 0.0f : timeScale_; }
    // The scale of play whenever the game is not paused; set during a pause, it takes effect
    // when the pause ends. Negative or non-finite scales are refused (the scale stays as it was).
    void setTimeScale(float scale);

    // The player's pause, held by the game's pause and resume. Input for play is ignored while
    // it lasts; a time scale of 0 alone is not a pause.
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // Length of one physics step in scaled seconds.
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float seconds);
    // Physics time: scaled seconds of the steps taken so far.
    double fixedTime() const { return fixedTime_; }

    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 60; }

    // Engine only: starts a frame that lasted `unscaledSeconds` of real time. A long stall
    // (debugger, slow load) counts as at most kMaxFrameDelta.
    void beginFrame(float unscaledSeconds);
    // Engine only: takes the next physics step if one is due; false when none is. At most
    // kMaxStepsPerFrame a frame: a backlog beyond that (a very high time scale) is dropped.
    bool takePhysicsStep();

    // Everything the clocks carry from one frame to the next: a run recorded from the middle of
    // a session starts its clocks where they stood (the physics steps fall on the same frames).
    struct State {
        double time = 0.0;
        double unscaledTime = 0.0;
        double fixedTime = 0.0;
        float deltaTime = 0.0f;
        float stepBacklog = 0.0f;
        float timeScale = 1.0f;
        float fixedDeltaTime = 0.02f;
        bool paused = false;
        int targetFrameRate = 60;
    };
    State state() const;
    void setState(const State& state);

    static constexpr float kMaxFrameDelta = 1.0f / 3.0f;
    static constexpr int kMaxStepsPerFrame = 20;

private:
    double time_ = 0.0;
    float deltaTime_ = 0.0f;
    double unscaledTime_ = 0.0;
    float timeScale_ = 1.0f;
    bool paused_ = false;
    float fixedDeltaTime_ = 0.02f;
    double fixedTime_ = 0.0;
    float stepBacklog_ = 0.0f;
    int targetFrameRate_ = 60;
    int stepsThisFrame_ = 0;
};
