#pragma once

#include "app/Replay.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/KeyBindings.h"
#include "engine/store/KeyValueStore.h"

#include <cstddef>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>

class BehaviourRegistry;

// The moments of a run its kill cam shows, as frames of the run's replay: the frame the last
// kill's shot was fired in (from then on its bullet is followed in bullet time; the kill's own
// frame where no bullet was followed), and the frame the kill was counted in.
struct KillMoments {
    size_t shot = 0;
    size_t kill = 0;
};

// A won mission's last kill played again for the player from the run's replay: the few seconds
// before the shot, then the bullet's flight in bullet time from the bullet camera, then the
// flight once more from beside where the bullet struck, up to the strike. Each of the two passes
// plays the run again from its start in an engine of its own, over a store in memory made from the
// replay's, and shows only its part: the game's own engine, its store and the campaign are not
// touched. The kill cam's bullet camera follows every shot of its part, whatever it will hit.
class KillCamPlayer {
public:
    struct Setup {
        const Replay& run;
        // Frames of `run` played so far: the kill cam plays none past them.
        size_t frames;
        KillMoments moments;
        BehaviourRegistry& registry;
        std::string scenesDir;
        KeyBindings bindings;
    };

    // Null with `error` set when the stage's scene does not load.
    static std::unique_ptr<KillCamPlayer> start(Setup setup, std::string& error);

    // Shows one more frame; false once the kill cam is over, when nothing more was run.
    bool runFrame();
    Engine& engine() { return *engine_; }

    // Seconds of the run shown before the shot.
    static constexpr double kLeadSeconds = 3.0;
    // Frames shown once the bullet is gone and the kill is past, in each pass: the target falls.
    static constexpr int kAfterFrames = 60;
    // The most frames a pass shows, whatever happens in it.
    static constexpr int kPassFrames = 60 * 40;

private:
    enum class Pass { BulletCamera, BesideTarget };

    explicit KillCamPlayer(Setup setup)
        : setup_(std::move(setup))
    { }
    // A fresh engine, the run played unseen up to frame `from`.
    bool replayUpTo(size_t from, std::string& error);
    // Frame `frame` of the run; past the frames played so far, one of 1/60 s without input
    // (bullet time stretches the flight over more frames than it took).
    void feed(size_t frame);
    bool followTheBullet();
    bool passIsOver();
    bool startBesideTheTarget();
    size_t leadFrame() const;

    Setup setup_;
    Log log_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<Engine> engine_;
    Pass pass_ = Pass::BulletCamera;
    size_t next_ = 0;
    int shown_ = 0;
    // Frames shown since the bullet was gone and the kill was past; negative before.
    int after_ = -1;
    // Of the first pass: the frame the shot was fired in, where it was fired from and where
    // its bullet was last seen going to strike.
    std::optional<size_t> shotFrame_;
    glm::vec3 muzzle_ {0.0f};
    glm::vec3 struck_ {0.0f};
};
