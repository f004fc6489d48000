#pragma once

#include "app/Autoplay.h"
#include "app/KillCamPlayer.h"
#include "app/Replay.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/store/KeyValueStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct CommandLine;

// Everything one run of the game needs, made from the command line: the log, the save store in
// the data folder, every behaviour class, the engine, and the first scene. Shared by the
// headless and the window front ends.
class GameSession {
public:
    // Null with `error` set when the data folder or the first scene cannot be had. With a
    // replay the run is the replay's: its store (in memory only, so that the player's own is
    // left as it is), its seed and stage, its frames' lengths and its input in place of the
    // front end's and the autoplay's.
    static std::unique_ptr<GameSession> start(
        const CommandLine& options, std::string& error, const Replay* replay = nullptr);
    // The same for a run of the program: the reason goes to stderr.
    static std::unique_ptr<GameSession> startOrReport(
        const CommandLine& options, const Replay* replay = nullptr);

    Engine& engine() { return *engine_; }
    // One frame that lasted `seconds` of real time; the autoplay player, when asked for, plays
    // its touches first. A replay feeds its own frame instead, and its length.
    void runFrame(float seconds);
    bool replaying() const { return replay_ != nullptr; }
    bool replayEnded() const { return replay_ && frame_ >= replay_->frames.size(); }
    // A run of a stage is recorded from its start, as it is fed, however the stage was entered
    // (--stage, the menu, the result panel's next or restart).
    const Replay* recording() const { return recording_ ? &*recording_ : nullptr; }
    // A recording grows with every frame: one that runs past this many frames (half an hour
    // at 60 frames a second) is dropped, with a line in the log, so that a stage left running
    // does not eat memory for ever. Tests shorten it.
    static constexpr size_t kLongestRecording = 30 * 60 * 60;
    void setLongestRecording(size_t frames) { longestRecording_ = frames; }
    // While the result panel's kill cam plays, the frames go to it, and the game's engine
    // waits as it is; the front end shows the kill cam's engine.
    bool showingKillCam() const { return killCam_ != nullptr; }
    Engine& shownEngine() { return killCam_ ? killCam_->engine() : *engine_; }
    // Writes the recording as the stage's last replay in the data folder and, for the run of
    // --stage, to --record's file; false once the reason is on stderr, here or at an earlier
    // scene change (which keeps the recording of the scene it leaves).
    bool keepRecording() const;
    KeyValueStore& store() { return *store_; }
    // The stage being played, for the result line: from the scene index when it is a stage
    // scene, else the stored stage.
    int stage() const { return stage_; }

    // What the game's engines have besides the scene: the house adverts and an opener that only
    // logs the pages it is asked for (the window puts the desktop's in its place).
    static void installServices(Engine& engine, Log& log);
    // Loads `stage`'s scene and, as the menu would, stores it as the selected stage before the
    // mission's first frame; a stage whose scene does not load leaves the store as it was.
    static bool loadStage(Engine& engine, KeyValueStore& store, int stage, std::string& error);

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
    void openStore(const std::string& dataDir, const Replay* replay);
    // A recording of `stage` from here on: the store and the random source as they are now.
    void startRecording(int stage);
    void sceneLoading(int index);
    bool keep(const Replay& recording) const;
    // Frames of the run's replay so far.
    size_t runFrames() const { return recording_ ? recording_->frames.size() : frame_; }
    void feedReplayFrame();
    // The run's replay so far: the recording, or the replay being played.
    const Replay* run() const { return recording_ ? &*recording_ : replay_; }
    void watchForTheLastKill();
    void takeUpTheKillCam();
    void record(float seconds);

    Log log_;
    std::unique_ptr<KeyValueStore> store_;
    BehaviourRegistry registry_;
    std::unique_ptr<Engine> engine_;
    std::optional<Autoplay> autoplay_;
    int stage_ = 0;
    std::string dataDir_;
    uint64_t seed_ = 1;
    // --record's file, for the first recording only: the run of --stage.
    std::string recordFile_;
    bool keptAll_ = true;
    // Frames run so far.
    size_t frame_ = 0;
    const Replay* replay_ = nullptr;
    std::optional<Replay> recording_;
    size_t longestRecording_ = kLongestRecording;
    // The input calls heard since the last frame ran.
    std::vector<InputEvent> heard_;
    KillMoments lastKill_;
    bool killSeen_ = false;
    int kills_ = 0;
    bool following_ = false;
    size_t followedFrom_ = 0;
    std::unique_ptr<KillCamPlayer> killCam_;
};
