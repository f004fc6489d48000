/*
 * Sets up one run of the game and drives it frame by frame. The store and the filled registry come
 * first, because the engine is built on them, and then the first scene is loaded. Each frame goes
 * to the kill cam while one plays; otherwise it is fed by the replay, the autoplay or the front
 * end, recorded when a stage is being recorded, and run by the engine. The same recording serves
 * the replay files and the kill cam.
 */
#include "app/GameSession.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "app/KeyFile.h"
#include "app/ScenesDir.h"
#include "core/GameController.h"
#include "core/KillCam.h"
#include "core/SaveKeys.h"
#include "engine/platform/AdvertService.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "services/HouseAdvertService.h"
#include "services/ServiceFiles.h"
#include "weapon/ActionCamera.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Scene index of stage 0: stage 3 is scene 5, and a scene below index 2 is no stage.
constexpr int kMissionSceneBase = 2;

// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the working directory.
std::string defaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/longshot";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/longshot";
    return ".longshot";
}

// A stage past the campaign has no scene, and its scene index would overflow.
bool stageInCampaign(int stage, std::string& error)
{
    if (stage <= SaveKeys::kLastStage)
        return true;
    error = "--stage ";
    error += std::to_string(stage);
    error += ": the campaign has no stage past ";
    error += std::to_string(SaveKeys::kLastStage);
    return false;
}

} // namespace

std::string GameSession::scenesDir(const CommandLine& options, std::string& error)
{
    return ScenesDir::ofThisBinary().find(options.scenesDir, error);
}

bool GameSession::stageHasScene(const CommandLine& options, std::string& error)
{
    if (options.stage < 0)
        return true;
    if (!stageInCampaign(options.stage, error))
        return false;
    const std::string dir = scenesDir(options, error);
    if (dir.empty())
        return false;
    // Named as the engine names scene files by index.
    const std::string file
        = dir + "/scene" + std::to_string(options.stage + kMissionSceneBase) + ".json";
    // With an error_code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec))
        return true;
    error = "--stage " + std::to_string(options.stage) + ": no scene file " + file;
    return false;
}

std::unique_ptr<GameSession> GameSession::start(
    const CommandLine& options, std::string& error, const Replay* replay)
{
    const std::string scenes = scenesDir(options, error);
    if (scenes.empty())
        return nullptr;
    std::unique_ptr<GameSession> s(new GameSession());
    s->log_.setVerbose(options.verbose);
    const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot make the data folder " + dataDir + ": " + ec.message();
        return nullptr;
    }
    s->dataDir_ = dataDir;
    s->openStore(dataDir, replay);
    registerAllBehaviours(s->registry_);
    s->engine_ = std::make_unique<Engine>(
        s->registry_, *s->store_, s->log_, Engine::Settings {scenes, options.seed});
    KeyFile::applyFromEnvironment(s->engine_->input(), s->log_);
    installServices(*s->engine_, s->log_);
    ServiceFiles::of(*s->engine_).dataFolder = dataDir;
    s->seed_ = options.seed;
    if (replay) {
        replay->startAsRecorded(s->engine_->random(), s->engine_->time());
    } else {
        // The listeners hold this reference. It stays good when the unique_ptr is returned, since
        // the session itself does not move. A replay gets no listeners, and so is not recorded
        // again.
        GameSession& session = *s;
        s->engine_->input().setListener(
            [&session](const InputEvent& e) { session.heard_.push_back(e); });
        s->engine_->setSceneLoadListener([&session](int index) { session.sceneLoading(index); });
        s->recordFile_ = options.record;
        // Before the first scene is loaded, whose loading may already read the store and write it.
        if (options.stage >= 0)
            s->startRecording(options.stage);
    }
    if (!s->loadFirstScene(options, error))
        return nullptr;
    if (const std::optional<Autoplay::Mode> mode = Autoplay::modeFromName(options.autoplay))
        s->autoplay_.emplace(*mode, options.seed);
    return s;
}

std::unique_ptr<GameSession> GameSession::startOrReport(
    const CommandLine& options, const Replay* replay)
{
    std::string error;
    std::unique_ptr<GameSession> session = start(options, error, replay);
    if (!session)
        std::fprintf(stderr, "longshot: %s\n", error.c_str());
    return session;
}

void GameSession::openStore(const std::string& dataDir, const Replay* replay)
{
    // Only the pointer is kept: the caller's replay must outlive the session.
    replay_ = replay;
    if (!replay) {
        store_ = std::make_unique<KeyValueStore>(KeyValueStore::fileIn(dataDir), &log_);
        return;
    }
    store_ = std::make_unique<KeyValueStore>(":memory:", &log_);
    store_->write(replay->store);
}

void GameSession::startRecording(int stage)
{
    recording_.emplace();
    recording_->seed = seed_;
    recording_->stage = stage;
    recording_->random = engine_->random().state();
    recording_->clock = engine_->time().state();
    recording_->store = store_->snapshot();
    // Input heard before this point belongs to no frame of the new recording, and a kill of the
    // stage before must not be offered as one of this stage.
    heard_.clear();
    stage_ = stage;
    killSeen_ = false;
    kills_ = 0;
    following_ = false;
    engine_->sessionState<KillCam>().offered = false;
}

// The scene left ends its recording; a stage's scene begins one.
void GameSession::sceneLoading(int index)
{
    if (recording_) {
        // keep stands first in the && so that this recording is written even when an earlier one
        // failed; keptAll_ then stays false.
        keptAll_ = keep(*recording_) && keptAll_;
        recordFile_.clear();
        recording_.reset();
    }
    if (index >= kMissionSceneBase)
        startRecording(index - kMissionSceneBase);
}

void GameSession::record(float seconds)
{
    recording_->frames.push_back({seconds, engine_->screenSize(), std::move(heard_)});
    // The frame is added before the check: with a limit of 3, the fourth frame drops the
    // recording.
    if (recording_->frames.size() <= longestRecording_)
        return;
    std::string line = "stage ";
    line.append(std::to_string(recording_->stage))
        .append(" has run for ")
        .append(std::to_string(longestRecording_))
        .append(" frames: it is not kept as a replay");
    log_.write(line);
    // Only a run with a --record file still to write counts as failed, through keptAll_ and
    // keepRecording's result. For other long runs the log line is all.
    if (!recordFile_.empty()) {
        std::fprintf(stderr, "longshot: --record %s: %s\n", recordFile_.c_str(), line.c_str());
        keptAll_ = false;
        recordFile_.clear();
    }
    // Without a recording run() is null until the next stage scene, so the kill cam is no longer
    // offered either.
    recording_.reset();
}

void GameSession::feedReplayFrame()
{
    // frame_ goes up only after the engine has run, so here it is the index of the frame about to
    // be played. The caller must make sure that the replay has not ended.
    const Replay::Frame& frame = replay_->frames[frame_];
    engine_->setScreenSize(frame.screen);
    for (const InputEvent& e : frame.events)
        engine_->input().apply(e);
}

void GameSession::runFrame(float seconds)
{
    // Frames shown by the kill cam are neither counted nor recorded, so the stage's recording goes
    // on without them.
    if (killCam_) {
        // Its last call runs nothing: the game goes on from the next frame.
        if (!killCam_->runFrame())
            killCam_.reset();
        return;
    }
    if (replay_) {
        assert(!replayEnded());
        feedReplayFrame();
        seconds = replay_->frames[frame_].seconds;
    } else if (autoplay_) {
        autoplay_->beforeFrame(*engine_);
    }
    // Recorded before the engine runs it: a scene change at the end of the frame writes the
    // recording out, and it must hold this frame by then.
    if (recording_)
        record(seconds);
    // Outside a stage what is heard is not kept.
    heard_.clear();
    engine_->runFrame(seconds);
    // Raised before the kill is looked for: in a replay, the watch takes frame_ - 1 as the frame
    // just run.
    ++frame_;
    watchForTheLastKill();
    takeUpTheKillCam();
}

// The shot of a kill is the one whose bullet was followed until then, if one was.
void GameSession::watchForTheLastKill()
{
    Scene* scene = engine_->scene();
    SceneObject* holder = scene ? scene->findWithTag("GameController") : nullptr;
    const GameController* gc = holder ? holder->getBehaviour<GameController>() : nullptr;
    // A stage's scene loaded at the end of this frame has run none of its own.
    if (!gc || runFrames() == 0)
        return;
    // The check above keeps this unsigned count from wrapping below 0.
    const size_t frame = runFrames() - 1;
    const bool wasFollowing = following_;
    following_ = ActionCamera::followingIn(*scene);
    if (following_ && !wasFollowing)
        followedFrom_ = frame;
    // The follow ends in the frame its bullet strikes.
    if (gc->criminalsKilled > kills_) {
        // A bullet followed from frame 100 that kills in frame 140 gives 100 and 140, even if
        // following_ has just turned false. A kill with no follow gives 140 twice.
        lastKill_ = {following_ || wasFollowing ? followedFrom_ : frame, frame};
        killSeen_ = true;
    }
    kills_ = gc->criminalsKilled;
    engine_->sessionState<KillCam>().offered = killSeen_ && run() != nullptr;
}

void GameSession::takeUpTheKillCam()
{
    KillCam& asked = engine_->sessionState<KillCam>();
    if (!asked.asked)
        return;
    // Cleared before the checks, so that a request that cannot be met is dropped and not tried
    // again on the next frame.
    asked.asked = false;
    if (!killSeen_ || !run())
        return;
    std::string error;
    killCam_ = KillCamPlayer::start({*run(), runFrames(), lastKill_, registry_,
                                        engine_->settings().scenesDir, engine_->input().bindings()},
        error);
    if (!killCam_)
        log_.write("no kill cam: " + error);
}

bool GameSession::keepRecording() const
{
    return (!recording_ || keep(*recording_)) && keptAll_;
}

bool GameSession::keep(const Replay& recording) const
{
    std::string error;
    // The data folder's copy is written first; when that fails, --record's file is not tried.
    const bool kept = recording.write(Replay::keptFile(dataDir_, recording.stage), error)
        && (recordFile_.empty() || recording.write(recordFile_, error));
    if (!kept)
        std::fprintf(stderr, "longshot: %s\n", error.c_str());
    return kept;
}

void GameSession::installServices(Engine& engine, Log& log)
{
    // Ready once the splash has initialised it: a run that starts past the splash has none.
    AdvertService::install(engine, std::make_unique<HouseAdvertService>(engine));
    // A headless run opens no pages.
    UrlOpener::install(engine, std::make_unique<RecordingUrlOpener>(log));
}

bool GameSession::loadStage(Engine& engine, KeyValueStore& store, int stage, std::string& error)
{
    const int index = stage + kMissionSceneBase;
    if (!engine.loadSceneFile(engine.sceneFile(index), index, &error))
        return false;
    SaveKeys::write(store, SaveKeys::kCurrentStage, stage);
    return true;
}

bool GameSession::loadFirstScene(const CommandLine& options, std::string& error)
{
    const int storedStage = SaveKeys::read(*store_, SaveKeys::kCurrentStage);
    if (!stageInCampaign(options.stage, error))
        return false;
    bool loaded;
    // A scene file wins over --stage, and --stage over --scene; a negative scene index counts as
    // 0.
    if (!options.sceneFile.empty()) {
        loaded = engine_->loadSceneFile(options.sceneFile, -1, &error);
    } else if (options.stage >= 0) {
        loaded = loadStage(*engine_, *store_, options.stage, error);
    } else {
        const int index = std::max(options.scene, 0);
        loaded = engine_->loadSceneFile(engine_->sceneFile(index), index, &error);
    }
    if (!loaded)
        return false;
    const int index = engine_->scene()->index();
    // Scene 7 gives stage 5. A scene below index 2 has no stage of its own, so --stage is taken if
    // given, else the stage stored before the load.
    stage_ = index >= kMissionSceneBase ? index - kMissionSceneBase
                                        : (options.stage >= 0 ? options.stage : storedStage);
    return true;
}
