// Micro-benchmarks of the engine's hot paths, on a headless engine with an empty scene.
// Setup happens outside the timed loops; each benchmark checks its own work was done.

#include "app/GameRegistry.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Times the engine's notification posts, scene frames, delayed calls and template copies. Each
// benchmark builds its own BenchWorld, fills it and runs one frame before the timed loop, so that
// first-frame work is not measured. The bench behaviours count their calls in static members,
// which all instances share and which outlive a world. The counters are therefore zeroed after the
// first frame, and the count is compared with the iterations once work is done. A mismatch turns
// the result into an error instead of a time.
constexpr float kFrame = 1.0f / 60.0f;

// Subscribes to "OnBulletFire" and counts deliveries.
class BenchObserver : public Behaviour {
public:
    static constexpr const char* kClassName = "BenchObserver";
    static void reflect(ClassBuilder<BenchObserver>& c)
    {
        // The name is the link between a post and this method: postToObservers subscribes and
        // posts with the same string, and a different spelling here would leave hits at 0.
        c.op("OnBulletFire", &BenchObserver::OnBulletFire);
    }

    static inline long hits = 0;
    void OnBulletFire() { ++hits; }
};

// Moves its object along its forward axis each frame and integrates a little each physics step.
class BenchMover : public Behaviour {
public:
    static constexpr const char* kClassName = "BenchMover";
    static void reflect(ClassBuilder<BenchMover>& c)
    {
        // The two references are registered along with speed because BM_InstantiateTemplate fills
        // them in its template. The working values phase and velocity are not registered.
        c.field("speed", &BenchMover::speed)
            .field("target", &BenchMover::target)
            .field("buddy", &BenchMover::buddy);
    }

    static inline long frames = 0;
    static inline long steps = 0;

    float speed = 0.5f;
    float phase = 0.0f;
    float velocity = 0.0f;
    Ref<SceneObject> target;
    Ref<BenchMover> buddy;

protected:
    void onFrame() override
    {
        object().translate(glm::vec3(0.0f, 0.0f, speed * kFrame));
        ++frames;
    }
    void onPhysicsStep() override
    {
        phase += 0.02f;
        // A weighted average of the old value and a sine, so starting from 0 it stays between -1
        // and 1 however long the benchmark runs.
        velocity = 0.9f * velocity + 0.1f * std::sin(phase);
        ++steps;
    }
};

// A target for delayed calls.
class BenchTimer : public Behaviour {
public:
    static constexpr const char* kClassName = "BenchTimer";
    static void reflect(ClassBuilder<BenchTimer>& c) { c.op("Tick", &BenchTimer::Tick); }

    static inline long ticks = 0;
    void Tick() { ++ticks; }
};

// A headless engine with every game class and the bench classes registered, and an empty scene.
struct BenchWorld {
    BenchWorld()
    {
        log.setEcho(false);
        registerAllBehaviours(registry);
        registry.add<BenchObserver>();
        registry.add<BenchMover>();
        registry.add<BenchTimer>();
        engine = std::make_unique<Engine>(registry, store, log, Engine::Settings {"scenes", 1});
        engine->createScene("bench");
    }

    Scene& scene() { return *engine->scene(); }

    // The order of these members matters. The store takes the log's address, so the log comes
    // first, and the engine, declared last, is destroyed before the registry, store and log it was
    // given.
    Log log;
    KeyValueStore store {":memory:", &log};
    BehaviourRegistry registry;
    std::unique_ptr<Engine> engine;
};

// One post delivered to `observers` subscribed objects.
void postToObservers(benchmark::State& state, int observers)
{
    BenchWorld world;
    NotificationCenter& center = NotificationCenter::DefaultCenter(world.scene());
    for (int i = 0; i < observers; ++i) {
        SceneObject& o = world.scene().createObject("Observer " + std::to_string(i));
        center.AddObserver(o.addBehaviour<BenchObserver>(), "OnBulletFire");
    }
    world.engine->runFrame(kFrame);
    // Built once here so that the timed loop does not pay for making a string on each post.
    const std::string name = "OnBulletFire";
    BenchObserver::hits = 0;

    for (auto _ : state)
        center.PostNotification(nullptr, name);

    // With 100 observers, 5,000 posts must give exactly 500,000 hits; a lost or a doubled delivery
    // both fail the check.
    const long expected = static_cast<long>(state.iterations()) * observers;
    if (BenchObserver::hits != expected)
        state.SkipWithError("not every observer was called");
    // Items are deliveries, not posts, so the rates for 10, 100 and 1,000 observers can be
    // compared directly.
    state.SetItemsProcessed(expected);
}

void BM_PostToObservers(benchmark::State& state)
{
    postToObservers(state, 100);
}
BENCHMARK(BM_PostToObservers);

void BM_PostToObserversN(benchmark::State& state)
{
    postToObservers(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PostToObserversN)->Arg(10)->Arg(100)->Arg(1000);

// One frame of a scene of 1,000 moving behaviours: range(0) roots with range(1) children each.
void BM_StepScene(benchmark::State& state)
{
    const int roots = static_cast<int>(state.range(0));
    const int childrenPerRoot = static_cast<int>(state.range(1));
    // Both registered shapes come to the same total: 1000 * (1 + 0) and 100 * (1 + 9) are each
    // 1,000, so they differ in hierarchy and not in the number of behaviours.
    const long behaviours = static_cast<long>(roots) * (1 + childrenPerRoot);
    BenchWorld world;
    Scene& scene = world.scene();
    for (int r = 0; r < roots; ++r) {
        SceneObject& root = scene.createObject("Root " + std::to_string(r));
        // Lays the roots out in rows of 32: root 33 stands at x = 1, z = 1.
        root.setLocalPosition(
            glm::vec3(static_cast<float>(r % 32), 0.0f, static_cast<float>(r / 32)));
        root.setLocalEulerAngles(glm::vec3(0.0f, static_cast<float>(r * 7 % 360), 0.0f));
        root.addBehaviour<BenchMover>();
        for (int c = 0; c < childrenPerRoot; ++c) {
            SceneObject& child = scene.createObject("Child " + std::to_string(c), &root);
            child.setLocalPosition(glm::vec3(static_cast<float>(c), 1.0f, 0.0f));
            // Nine children get turns from 0 to 320 degrees, so their forward axes differ from one
            // another as well as from the root's.
            child.setLocalEulerAngles(glm::vec3(0.0f, static_cast<float>(c * 40), 0.0f));
            child.addBehaviour<BenchMover>().speed = 0.1f;
        }
    }
    world.engine->runFrame(kFrame); // starts them
    BenchMover::frames = 0;
    BenchMover::steps = 0;

    for (auto _ : state)
        world.engine->runFrame(kFrame);

    // Exact equality is meant: a behaviour that was skipped, or one that ran twice in a frame,
    // would make the time per item wrong.
    if (BenchMover::frames != static_cast<long>(state.iterations()) * behaviours)
        state.SkipWithError("not every behaviour took its frame");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * behaviours);
    // Dividing by behaviours and then by iterations gives the average number of physics steps in a
    // frame, which need not be whole because the frame length and the step length may differ.
    state.counters["physicsSteps/frame"] = static_cast<double>(BenchMover::steps)
        / static_cast<double>(behaviours) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepScene)->ArgNames({"roots", "children"})->Args({1000, 0})->Args({100, 9});

// Schedules 1,000 delayed calls with delays spread over half a second and runs frames until all
// have run.
void BM_DelayedCalls(benchmark::State& state)
{
    constexpr int kCalls = 1000;
    constexpr int kTargets = 10;
    BenchWorld world;
    BenchTimer* timers[kTargets];
    for (int i = 0; i < kTargets; ++i)
        timers[i]
            = &world.scene().createObject("Timer " + std::to_string(i)).addBehaviour<BenchTimer>();
    world.engine->runFrame(kFrame);
    BenchTimer::ticks = 0;
    long frames = 0;

    for (auto _ : state) {
        const long before = BenchTimer::ticks;
        // 37 and 1000 share no factor, so i * 37 % 1000 takes each value from 0 to 999 once, in
        // mixed order. Call 1 gets 37 * 0.0005 = 0.0185 s, call 28 gets 36 * 0.0005 = 0.018 s, and
        // the longest delay is 0.4995 s. Each timer receives 100 of the calls.
        for (int i = 0; i < kCalls; ++i)
            timers[i % kTargets]->delayedCall(
                "Tick", static_cast<float>(i * 37 % kCalls) * 0.0005f);
        // Scheduling and draining are both inside the timed iteration. The queue is empty again at
        // the end, so the next iteration starts from the same state.
        while (world.scene().pendingDelayedCalls() > 0) {
            world.engine->runFrame(kFrame);
            ++frames;
        }
        // Reporting an error does not leave a loop that is already running, hence the break.
        if (BenchTimer::ticks - before != kCalls) {
            state.SkipWithError("not every delayed call ran");
            break;
        }
    }

    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCalls);
    state.counters["frames/iter"]
        = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DelayedCalls);

// Copies a 10-object template (root, 3 children, 2 grandchildren each), one mover on each with
// references inside the hierarchy, then destroys the copy and runs the frame that frees it.
// range(0) plain objects stand about the scene, to show what freeing costs in a fuller scene.
void BM_InstantiateTemplate(benchmark::State& state)
{
    BenchWorld world;
    Scene& scene = world.scene();
    const int background = static_cast<int>(state.range(0));
    for (int i = 0; i < background; ++i)
        scene.createObject("Prop " + std::to_string(i));
    // Made under the template holder and not as a root, which is why the final root count is
    // compared with the background objects alone.
    SceneObject& tpl = scene.createObject("Squad", &scene.templateHolder());
    BenchMover& lead = tpl.addBehaviour<BenchMover>();
    int objects = 1;
    for (int c = 0; c < 3; ++c) {
        SceneObject& child = scene.createObject("Child " + std::to_string(c), &tpl);
        child.setLocalPosition(glm::vec3(static_cast<float>(c), 0.0f, 1.0f));
        BenchMover& m = child.addBehaviour<BenchMover>();
        // The three children refer to the template's root and to its mover, and the six
        // grandchildren to their parent's mover, so nine buddy references and three target
        // references point inside the hierarchy being copied.
        m.target = Ref<SceneObject>(&tpl);
        m.buddy = Ref<BenchMover>(&lead);
        ++objects;
        for (int g = 0; g < 2; ++g) {
            SceneObject& grandchild = scene.createObject("Grandchild " + std::to_string(g), &child);
            grandchild.setLocalPosition(glm::vec3(0.0f, static_cast<float>(g), 0.5f));
            grandchild.addBehaviour<BenchMover>().buddy = Ref<BenchMover>(&m);
            ++objects;
        }
    }
    if (objects != 10)
        state.SkipWithError("template is not 10 objects");
    world.engine->runFrame(kFrame);
    // The angle is in radians: 0.5 is about 29 degrees around the vertical axis.
    const glm::quat facing = glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f));

    for (auto _ : state) {
        SceneObject& copy = scene.instantiate(tpl, glm::vec3(1.0f, 0.0f, 2.0f), facing);
        benchmark::DoNotOptimize(&copy);
        copy.destroy();
        // The copy has to be freed within its own iteration; otherwise copies would pile up and
        // later iterations would run in a fuller scene. The time thus includes a whole frame.
        world.engine->runFrame(kFrame);
    }

    if (scene.rootCount() != static_cast<size_t>(background))
        state.SkipWithError("copies were left in the scene");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * objects);
}
BENCHMARK(BM_InstantiateTemplate)->ArgName("background")->Arg(0)->Arg(1000);

} // namespace
