// A headless frame (logic and physics) of a street full of people: the city street set, the
// player on his vantage point with the mission and its HUD, and range(0) bystanders made from
// the shipped bystander_man and bystander_woman templates, walking and talking along both
// pavements. The scene file is written here, so the crowd is the one the game would load.
// Each run prints its frame against the frame budget of a crowd (kFrameGoalMs).

#include "app/GameRegistry.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameGoalMs = 2.0;
// Frames run before timing: every behaviour has started and the walkers are under way.
constexpr int kWarmUpFrames = 30;

// One bystander in four of each kind: men walking the way they face (up or down the street),
// men talking on their spot, women standing, women talking.
std::string bystander(int i)
{
    static constexpr const char* kKinds[] = {
        R"("template": "bystander_man", "components": [{"type": "PeopleScript", "state": 3}])",
        R"("template": "bystander_man", "components": [{"type": "PeopleScript", "state": 2}])",
        R"("template": "bystander_woman", "components": [{"type": "Woman", "state": 1}])",
        R"("template": "bystander_woman", "components": [{"type": "Woman", "state": 3}])",
    };
    // Rows 2 m apart down the street, four people a row: two on each pavement.
    static constexpr float kColumns[] = {-11.0f, -9.0f, 9.0f, 11.0f};
    const int row = i / 4;
    const float x = kColumns[i % 4];
    const float z = 20.0f + 2.0f * static_cast<float>(row);
    const int facing = (row + i) % 2 == 0 ? 0 : 180;
    std::string s = "{";
    s += kKinds[(i + row) % 4];
    s += ", \"name\": \"Person";
    s += std::to_string(i);
    s += "\", \"position\": [";
    s += std::to_string(x);
    s += ", 0.16, ";
    s += std::to_string(z);
    s += "], \"rotation\": [0, ";
    s += std::to_string(facing);
    s += ", 0]}";
    return s;
}

std::string crowdScene(int people)
{
    std::string s = R"({"name": "Crowd", "objects": [
        {"template": "city_street", "name": "CityStreet"},
        {"name": "Vantage", "position": [0, 9, -50], "scale": [40, 18, 24],
         "components": [{"type": "MeshRenderer"}, {"type": "MeshCollider"}]},
        {"template": "player", "name": "Player", "position": [0, 18, -40]},
        {"template": "mission", "name": "GameController"},
        {"name": "Score", "components": [{"type": "ScoreManager", "skin": "label"}]},
        {"template": "mission_hud", "name": "Hud"})";
    for (int i = 0; i < people; ++i) {
        s += ",\n";
        s += bystander(i);
    }
    s += "]}";
    return s;
}

// The crowd scene on an engine of its own; `error` says why when it did not load.
struct Crowd {
    explicit Crowd(int people)
    {
        log.setEcho(false);
        registerAllBehaviours(registry);
        engine = std::make_unique<Engine>(
            registry, store, log, Engine::Settings {LONGSHOT_SCENES_DIR, 1});
        loaded = engine->loadSceneText(crowdScene(people), "crowd.json", -1, &error);
    }

    Log log;
    KeyValueStore store {":memory:", &log};
    BehaviourRegistry registry;
    std::unique_ptr<Engine> engine;
    std::string error;
    bool loaded = false;
};

void BM_CrowdFrame(benchmark::State& state)
{
    const int people = static_cast<int>(state.range(0));
    Crowd crowd(people);
    if (!crowd.loaded) {
        state.SkipWithError(crowd.error.c_str());
        return;
    }
    Engine& engine = *crowd.engine;
    for (int i = 0; i < kWarmUpFrames; ++i)
        engine.runFrame(kFrame);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    for (auto _ : state)
        engine.runFrame(kFrame);
    const double frameMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count()
        / static_cast<double>(state.iterations());

    // The crowd must still be there, none of it gone in a mission's end or a load.
    if (engine.scene()->name() != "Crowd"
        || engine.scene()->rootCount() < static_cast<size_t>(people))
        state.SkipWithError("the crowd scene did not stay loaded");
    state.counters["people"] = people;
    state.counters["frame_ms"] = frameMs;
    state.counters["x_goal"] = frameMs / kFrameGoalMs;
}
BENCHMARK(BM_CrowdFrame)
    ->ArgName("people")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A dead body (the copy a bystander's death makes) copied into the crowd and destroyed again, up
// to the end of the frame that frees it: its colliders, bodies and joints join the physics world
// and leave it. The cost of one must not grow with the crowd around it.
void BM_CrowdCopyComesAndGoes(benchmark::State& state)
{
    const int people = static_cast<int>(state.range(0));
    Crowd crowd(people);
    if (!crowd.loaded) {
        state.SkipWithError(crowd.error.c_str());
        return;
    }
    Engine& engine = *crowd.engine;
    engine.runFrame(kFrame);
    Scene& scene = *engine.scene();
    const SceneObject* original = scene.findTemplate("figure_dead");
    if (!original) {
        state.SkipWithError("the crowd scene has no figure_dead template");
        return;
    }
    const size_t roots = scene.rootCount();

    for (auto _ : state) {
        SceneObject& copy = scene.instantiate(
            *original, glm::vec3(0.0f, 0.16f, 10.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        copy.destroy();
        scene.endFrame();
    }

    if (scene.rootCount() != roots)
        state.SkipWithError("copies were left in the scene");
    state.counters["people"] = people;
}
BENCHMARK(BM_CrowdCopyComesAndGoes)
    ->ArgName("people")
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
