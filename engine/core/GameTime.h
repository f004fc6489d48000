#pragma once

// The game's clocks. Scaled time drives play, delays and physics; the time scale is 1 in normal
// play and below 1 in slow motion. A pause stops scaled time without forgetting the scale, so
// whatever set it (slow motion) neither ends the pause nor is lost by it. Unscaled time always
// runs.
class GameTime {
public:
    // Seconds of scaled game time since the engine started (double: a session of hours must
    // still time 2 s delays to the frame), and in the current frame.
    double time() const { return state_.time; }
    float deltaTime() const { return state_.deltaTime; }
    double unscaledTime() const { return state_.unscaledTime; }

    // The scale scaled time runs at: 0 while paused.
    float timeScale() const { return state_.paused ? 0.0f : state_.timeScale; }
    // The scale of play whenever the game is not paused; set during a pause, it takes effect
    // when the pause ends. Negative or non-finite scales are refused (the scale stays as it was).
    void setTimeScale(float scale);

    // The player's pause, held by the game's pause and resume. Input for play is ignored while
    // it lasts; a time scale of 0 alone is not a pause.
    bool paused() const { return state_.paused; }
    void setPaused(bool paused) { state_.paused = paused; }

    // Length of one physics step in scaled seconds.
    float fixedDeltaTime() const { return state_.fixedDeltaTime; }
    void setFixedDeltaTime(float seconds);
    // Physics time: scaled seconds of the steps taken so far.
    double fixedTime() const { return state_.fixedTime; }

    int targetFrameRate() const { return state_.targetFrameRate; }
    void setTargetFrameRate(int fps) { state_.targetFrameRate = fps > 0 ? fps : 60; }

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
    State state() const { return state_; }
    void setState(const State& state) { state_ = state; }

    static constexpr float kMaxFrameDelta = 1.0f / 3.0f;
    static constexpr int kMaxStepsPerFrame = 20;

private:
    State state_;
    int stepsThisFrame_ = 0;
};
