#include "app/HeadlessRun.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "core/GameController.h"
#include "engine/BehaviourRegistry.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/UiText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMissionSceneBase = 2;

std::string defaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/longshot";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/longshot";
    return ".longshot";
}

std::string scenesDirOf(const CommandLine& options)
{
    return options.scenesDir.empty() ? std::string(LONGSHOT_SCENES_DIR) : options.scenesDir;
}

GameController* missionController(Engine& engine)
{
    Scene* scene = engine.scene();
    SceneObject* holder = scene ? scene->findWithTag("GameController") : nullptr;
    return holder ? holder->getBehaviour<GameController>() : nullptr;
}

std::string textOf(const Ref<UiText>& label) { return label ? label->text : std::string(); }

// What the last mission controller seen said, so that the line stays right after a result
// button has already taken the game back to the menu.
struct Outcome {
    std::string mission = "NONE";
    std::string detail;
    int kills = 0;
    // Found once per scene; empty again when its scene goes.
    Ref<GameController> controller;

    void observe(Engine& engine)
    {
        if (!controller)
            controller = Ref<GameController>(missionController(engine));
        GameController* gc = controller.get();
        if (!gc)
            return;
        kills = gc->criminalsKilled;
        if (gc->resultShown()) {
            mission = textOf(gc->MissionText).empty() ? "NONE" : textOf(gc->MissionText);
            detail = textOf(gc->MissionDetailsText);
        }
    }
};

std::string format(const Outcome& o, int stage, KeyValueStore& store)
{
    return "result: " + o.mission + " detail=" + o.detail + " stage=" + std::to_string(stage)
        + " kills=" + std::to_string(o.kills) + " coins=" + std::to_string(store.getInt("coins", 100))
        + " lives=" + std::to_string(store.getInt("lives", 5));
}

bool loadFirstScene(Engine& engine, const CommandLine& options, std::string& error)
{
    if (!options.sceneFile.empty())
        return engine.loadSceneFile(options.sceneFile, -1, &error);
    int index = options.scene >= 0 ? options.scene : 0;
    if (options.stage >= 0) {
        engine.store().setInt("currentStage", options.stage);
        index = options.stage + kMissionSceneBase;
    }
    return engine.loadSceneFile(engine.sceneFile(index), index, &error);
}

int stageOf(Engine& engine, int storedAtStart)
{
    const int index = engine.scene() ? engine.scene()->index() : -1;
    return index >= kMissionSceneBase ? index - kMissionSceneBase : storedAtStart;
}

} // namespace

int runHeadless(const CommandLine& options)
{
    Log log;
    const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "longshot: cannot make the data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    KeyValueStore store(KeyValueStore::fileIn(dataDir), &log);
    BehaviourRegistry registry;
    registerAllBehaviours(registry);
    Engine engine(registry, store, log, {scenesDirOf(options), options.seed});

    const int storedStage = store.getInt("currentStage", 0);
    std::string error;
    if (!loadFirstScene(engine, options, error)) {
        std::fprintf(stderr, "longshot: %s\n", error.c_str());
        return 1;
    }
    const int stage = stageOf(engine, options.stage >= 0 ? options.stage : storedStage);

    const bool untilResult = options.seconds < 0 && options.frames < 0;
    const double seconds = untilResult ? kDefaultSecondsLimit : options.seconds;
    Outcome outcome;
    for (long frame = 0;; ++frame) {
        if (options.frames >= 0 ? frame >= options.frames : engine.time().unscaledTime() >= seconds)
            break;
        engine.runFrame(kFrame);
        outcome.observe(engine);
        if (untilResult && outcome.mission != "NONE")
            break;
    }
    store.flush();
    std::printf("%s\n", format(outcome, stage, store).c_str());
    return 0;
}

int checkScenes(const CommandLine& options)
{
    const fs::path dir = scenesDirOf(options);
    std::vector<fs::path> scenes;
    std::vector<std::string> templates;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json")
            scenes.push_back(e.path());
    for (const auto& e : fs::directory_iterator(dir / "templates", ec))
        if (e.path().extension() == ".json")
            templates.push_back(e.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    std::sort(templates.begin(), templates.end());

    BehaviourRegistry registry;
    registerAllBehaviours(registry);
    int failures = 0;
    auto check = [&](const std::string& label, auto load) {
        Log log;
        log.setEcho(false);
        KeyValueStore store(":memory:", &log);
        Engine engine(registry, store, log, {dir.string(), options.seed});
        std::string error;
        if (!load(engine, error)) {
            std::printf("FAIL %s\n", error.c_str());
            ++failures;
            return;
        }
        // A few seconds of play: a scene that loads but breaks on its first frames is caught too.
        for (int i = 0; i < 180; ++i)
            engine.runFrame(kFrame);
        std::printf("ok   %s\n", label.c_str());
    };
    for (const fs::path& p : scenes)
        check(p.string(), [&](Engine& engine, std::string& error) {
            return engine.loadSceneFile(p.string(), -1, &error);
        });
    for (const std::string& t : templates)
        check("template " + t, [&](Engine& engine, std::string& error) {
            const std::string text = R"({"name": "template check", "objects": [{"template": ")" + t + R"("}]})";
            return engine.loadSceneText(text, (dir / "templates" / (t + ".json")).string(), -1, &error);
        });
    std::printf("%zu scene(s), %zu template(s), %d failed\n", scenes.size(), templates.size(), failures);
    return failures == 0 ? 0 : 1;
}
