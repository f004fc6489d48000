#include "app/GameSession.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "core/SaveKeys.h"
#include "engine/scene/Scene.h"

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

std::string GameSession::scenesDir(const CommandLine& options)
{
    return options.scenesDir.empty() ? std::string(LONGSHOT_SCENES_DIR) : options.scenesDir;
}

std::unique_ptr<GameSession> GameSession::start(const CommandLine& options, std::string& error)
{
    std::unique_ptr<GameSession> s(new GameSession());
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
        s->registry_, *s->store_, s->log_, Engine::Settings {scenesDir(options), options.seed});
    if (!s->loadFirstScene(options, error))
        return nullptr;
    if (const std::optional<Autoplay::Mode> mode = Autoplay::modeFromName(options.autoplay))
        s->autoplay_.emplace(*mode);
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
        int index = options.scene >= 0 ? options.scene : 0;
        if (options.stage >= 0) {
            // As the menu would: the selected stage is stored before its scene loads.
            SaveKeys::write(*store_, SaveKeys::kCurrentStage, options.stage);
            index = options.stage + kMissionSceneBase;
        }
        loaded = engine_->loadSceneFile(engine_->sceneFile(index), index, &error);
    }
    if (!loaded)
        return false;
    const int index = engine_->scene()->index();
    stage_ = index >= kMissionSceneBase ? index - kMissionSceneBase
                                        : (options.stage >= 0 ? options.stage : storedStage);
    return true;
}
