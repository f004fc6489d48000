#pragma once

#include "engine/scene/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <unordered_map>

class Engine;
class SceneObject;
class ViewCamera;

// A player for tests and demos. It plays through the same inputs a person uses: a finger
// dragged on the aiming pad, a finger on the zoom slider, a finger held on the breath button
// and taps on the fire button. It never moves the camera or a bullet itself.
//   win   finds the mission's counted targets, leads moving ones, holds over for the drop,
//         zooms in, holds the breath and fires (at the heart or the chip where the mission asks);
//   miss  fires one shot into the empty sky, then waits;
//   idle  never fires.
class Autoplay {
public:
    enum class Mode { Win, Miss, Idle };
    static std::optional<Mode> modeFromName(const std::string& name);

    explicit Autoplay(Mode mode)
        : mode_(mode)
    { }

    // Before every frame: feeds this frame's touches into engine.input().
    void beforeFrame(Engine& engine);

private:
    enum class Phase { Seek, Aim, Recover, Done };
    struct Aim {
        glm::vec3 point;
        // How far off the aim may be and still hit, in degrees.
        float toleranceDegrees;
    };

    void drive(Engine& engine, ViewCamera& camera);
    void playToWin(Engine& engine, ViewCamera& camera);
    void playToMiss(Engine& engine, ViewCamera& camera);
    std::optional<Aim> aimAtTarget(Engine& engine, const ViewCamera& camera);
    bool clearShot(Engine& engine, const ViewCamera& camera) const;
    void turnToward(Engine& engine, const ViewCamera& camera, const glm::vec3& point);
    void zoom(Engine& engine, float fraction);
    void hold(Engine& engine, const std::string& control, bool down);
    void tap(Engine& engine, const std::string& control);
    void releaseAll(Engine& engine);

    Mode mode_;
    Phase phase_ = Phase::Seek;
    Ref<SceneObject> target_;
    glm::vec3 lastTargetPosition_ {0.0f};
    double lastTargetTime_ = -1.0;
    glm::vec3 targetVelocity_ {0.0f};
    bool padDown_ = false;
    // Pad fingers count up from here, one per touch-down.
    long padFingerId_ = 20000;
    glm::vec2 padFinger_ {0.0f};
    double phaseSince_ = 0.0;
    int steadyFrames_ = 0;
    int shots_ = 0;
    // Fingers on buttons, by control name.
    std::unordered_map<std::string, long> held_;
};
