#pragma once

#include "app/Autoplay.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/store/KeyValueStore.h"

#include <memory>
#include <optional>
#include <string>

struct CommandLine;

// Everything one run of the game needs, made from the command line: the log, the save store in
// the data folder, every behaviour class, the engine, and the first scene. Shared by the
// headless and the window front ends.
class GameSession {
public:
    // Null with `error` set when the data folder or the first scene cannot be had.
    static std::unique_ptr<GameSession> start(const CommandLine& options, std::string& error);
    // The same for a run of the program: the reason goes to stderr.
    static std::unique_ptr<GameSession> startOrReport(const CommandLine& options);

    Engine& engine() { return *engine_; }
    // One frame that lasted `seconds` of real time; the autoplay player, when asked for, plays
    // its touches first.
    void runFrame(float seconds);
    KeyValueStore& store() { return *store_; }
    // The stage being played, for the result line: from the scene index when it is a stage
    // scene, else the stored stage.
    int stage() const { return stage_; }

    // --scenes-dir, else the first of ScenesDir's folders that exists; empty with `error`
    // naming the folders looked in when there is none.
    static std::string scenesDir(const CommandLine& options, std::string& error);
    // Whether the stage of `--stage`, if one is asked for, has a scene file; false with the
    // reason when it has none. Checked before a session starts: a stage that cannot be played
    // is a bad argument, and nothing is stored for it.
    static bool stageHasScene(const CommandLine& options, std::string& error);

private:
    GameSession() = default;
    bool loadFirstScene(const CommandLine& options, std::string& error);

    Log log_;
    std::unique_ptr<KeyValueStore> store_;
    BehaviourRegistry registry_;
    std::unique_ptr<Engine> engine_;
    std::optional<Autoplay> autoplay_;
    int stage_ = 0;
};
