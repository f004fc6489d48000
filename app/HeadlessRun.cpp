#include "app/HeadlessRun.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "app/GameSession.h"
#include "app/MemoryUse.h"
#include "app/RunStats.h"
#include "app/StateHash.h"
#include "core/GameController.h"
#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr long kFramesPerSecond = 60;
constexpr float kFrame = 1.0f / kFramesPerSecond;

GameController* missionController(Engine& engine)
{
    Scene* scene = engine.scene();
    SceneObject* holder = scene ? scene->findWithTag("GameController") : nullptr;
    return holder ? holder->getBehaviour<GameController>() : nullptr;
}

std::string textOf(const Ref<UiText>& label)
{
    return label ? label->text : std::string();
}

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

    void addTo(StateHash& hash) const
    {
        hash.addText(mission);
        hash.addText(detail);
        hash.addInteger(kills);
    }
};

// What the frame left: its number, the characters' poses and the mission's result.
void addFrame(StateHash& hash, long frame, const Engine& engine, const Outcome& outcome)
{
    hash.addInteger(frame);
    hash.addCharacters(engine.scene());
    outcome.addTo(hash);
}

std::string format(const Outcome& o, int stage, KeyValueStore& store, const StateHash& hash)
{
    return "result: " + o.mission + " detail=" + o.detail + " stage=" + std::to_string(stage)
        + " kills=" + std::to_string(o.kills)
        + " coins=" + std::to_string(SaveKeys::read(store, SaveKeys::kCoins)) + " lives="
        + std::to_string(SaveKeys::read(store, SaveKeys::kLives)) + " hash=" + hash.hex();
}

// Once a second of game time: a watcher reads each line as a sign of life.
void reportProgress(long frame, const Engine& engine)
{
    const MemoryUse memory = MemoryUse::now();
    const Scene* scene = engine.scene();
    std::fprintf(stderr, "progress: frame=%ld seconds=%.0f scene=%d rss_kb=%ld heap_kb=%ld\n",
        frame, engine.time().unscaledTime(), scene ? scene->index() : -1, memory.residentKb,
        memory.heapKb);
}

} // namespace

int runHeadless(const CommandLine& options)
{
    std::unique_ptr<GameSession> session = GameSession::startOrReport(options);
    if (!session)
        return 1;
    Engine& engine = session->engine();
    const bool untilResult = options.seconds < 0 && options.frames < 0;
    const double seconds = untilResult ? kDefaultSecondsLimit : options.seconds;
    Outcome outcome;
    StateHash hash;
    RunStats stats;
    for (long frame = 0;; ++frame) {
        if (options.frames >= 0 ? frame >= options.frames : engine.time().unscaledTime() >= seconds)
            break;
        session->runFrame(kFrame);
        // Every frame's figures are kept until the end: only when they are to be printed.
        if (options.stats)
            stats.addFrame(engine);
        outcome.observe(engine);
        addFrame(hash, frame, engine, outcome);
        if (options.progress && frame % kFramesPerSecond == 0)
            reportProgress(frame, engine);
        if (untilResult && outcome.mission != "NONE")
            break;
    }
    session->store().flush();
    std::printf("%s\n", format(outcome, session->stage(), session->store(), hash).c_str());
    if (options.stats)
        std::printf("%s\n", stats.line().c_str());
    return 0;
}

int checkScenes(const CommandLine& options)
{
    std::string lookupError;
    const fs::path dir = GameSession::scenesDir(options, lookupError);
    if (dir.empty()) {
        std::fprintf(stderr, "longshot: %s\n", lookupError.c_str());
        return 1;
    }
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
            const std::string text
                = R"({"name": "template check", "objects": [{"template": ")" + t + R"("}]})";
            return engine.loadSceneText(
                text, (dir / "templates" / (t + ".json")).string(), -1, &error);
        });
    std::printf(
        "%zu scene(s), %zu template(s), %d failed\n", scenes.size(), templates.size(), failures);
    return failures == 0 ? 0 : 1;
}
