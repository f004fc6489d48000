#include "app/GameSession.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "app/KeyFile.h"
#include "app/ScenesDir.h"
#include "core/SaveKeys.h"
#include "engine/platform/AdvertService.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Scene.h"
#include "services/HouseAdvertService.h"
#include "services/ServiceFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kMissionSceneBase = 2;

std::string defaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/longshot";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/longshot";
    return ".longshot";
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
    const std::string dir = scenesDir(options, error);
    if (dir.empty())
        return false;
    // Named as the engine names scene files by index.
    const std::string file
        = dir + "/scene" + std::to_string(options.stage + kMissionSceneBase) + ".json";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec))
        return true;
    error = "--stage " + std::to_string(options.stage) + ": no scene file " + file;
    return false;
}

std::unique_ptr<GameSession> GameSession::start(const CommandLine& options, std::string& error)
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
    s->store_ = std::make_unique<KeyValueStore>(KeyValueStore::fileIn(dataDir), &s->log_);
    registerAllBehaviours(s->registry_);
    s->engine_ = std::make_unique<Engine>(
        s->registry_, *s->store_, s->log_, Engine::Settings {scenes, options.seed});
    KeyFile::applyFromEnvironment(s->engine_->input(), s->log_);
    // Ready once the splash has initialised it: a run that starts past the splash has none.
    AdvertService::install(*s->engine_, std::make_unique<HouseAdvertService>(*s->engine_));
    ServiceFiles::of(*s->engine_).dataFolder = dataDir;
    // A headless run opens no pages; the window run puts the desktop's opener in its place.
    UrlOpener::install(*s->engine_, std::make_unique<RecordingUrlOpener>(s->log_));
    if (!s->loadFirstScene(options, error))
        return nullptr;
    if (const std::optional<Autoplay::Mode> mode = Autoplay::modeFromName(options.autoplay))
        s->autoplay_.emplace(*mode, options.seed);
    return s;
}

std::unique_ptr<GameSession> GameSession::startOrReport(const CommandLine& options)
{
    std::string error;
    std::unique_ptr<GameSession> session = start(options, error);
    if (!session)
        std::fprintf(stderr, "longshot: %s\n", error.c_str());
    return session;
}

void GameSession::runFrame(float seconds)
{
    if (autoplay_)
        autoplay_->beforeFrame(*engine_);
    engine_->runFrame(seconds);
}

bool GameSession::loadFirstScene(const CommandLine& options, std::string& error)
{
    const int storedStage = SaveKeys::read(*store_, SaveKeys::kCurrentStage);
    bool loaded;
    if (!options.sceneFile.empty()) {
        loaded = engine_->loadSceneFile(options.sceneFile, -1, &error);
    } else {
        const int index
            = options.stage >= 0 ? options.stage + kMissionSceneBase : std::max(options.scene, 0);
        loaded = engine_->loadSceneFile(engine_->sceneFile(index), index, &error);
    }
    if (!loaded)
        return false;
    // As the menu would, the selected stage is stored before the mission's first frame; a
    // stage whose scene does not load leaves the store as it was.
    if (options.stage >= 0)
        SaveKeys::write(*store_, SaveKeys::kCurrentStage, options.stage);
    const int index = engine_->scene()->index();
    stage_ = index >= kMissionSceneBase ? index - kMissionSceneBase
                                        : (options.stage >= 0 ? options.stage : storedStage);
    return true;
}
