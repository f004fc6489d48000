// What the player waits for in the window: a frame of stage 0 with the scope at full zoom, and
// the time from exec to the first menu frame. Both need a display (`make bench` runs them under
// xvfb-run) and say so, skipping, without one. llvmpipe reads LP_NUM_THREADS once, when the
// process starts: `make bench` runs them once as the machine gives them and once with two
// rasterizer threads. The machine may be shared: the figures are medians over many frames and
// runs, and p95 shows what the median hides.

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "core/SaveKeys.h"
#include "engine/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "weapon/WeaponZoom.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameGoalMs = 1000.0 / 60.0;
constexpr double kFirstMenuFrameGoalMs = 150.0;
// Frames of autoplay that bring the scope up on stage 0's target, at most.
constexpr int kMaxFramesToZoom = 240;
// Frames the field of view must hold still to count as the full zoom.
constexpr int kSteadyFrames = 10;
constexpr int kTimedFrames = 300;
constexpr int kStartRuns = 7;

// Processor time of the whole process, every thread of it, in milliseconds: the work a frame
// costs, which a busy machine stretches less than the frame's length.
double processMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

void skipWithoutDisplay(benchmark::State& state)
{
    state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
}

std::string rasterizerThreads()
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::string label = "LP_NUM_THREADS=";
    label += threads && *threads ? threads : "(all)";
    return label;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

std::string freshDataDir(const char* name)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / (std::string("longshot-bench-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir.string();
}

// One window, one renderer and a session of stage 0 played by the autoplay.
struct WindowedStage {
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;

    explicit WindowedStage(float renderScale)
    {
        CommandLine options;
        options.stage = 0;
        options.autoplay = "win";
        options.dataDir = freshDataDir("render");
        options.renderScale = renderScale;
        session = GameSession::start(options, error);
        if (!session)
            return;
        session->engine().log().setEcho(false);
        window = Window::open(Window::Settings {}, session->engine().log(), error);
        if (window)
            renderer = Renderer::create(session->engine().log(), error);
        if (renderer)
            renderer->setRenderScale(
                renderScale > 0.0f ? renderScale : SaveKeys::readRenderScale(session->store()));
    }

    bool ready() const { return renderer != nullptr; }

    // A frame as the window run makes it, with or without the autoplay's touches; its length
    // in milliseconds.
    double frame(bool played)
    {
        const Clock::time_point begin = Clock::now();
        Engine& engine = session->engine();
        window->pollEvents(engine.input());
        engine.setScreenSize(window->size());
        if (played)
            session->runFrame(kFrame);
        else
            engine.runFrame(kFrame);
        renderer->draw(engine, window->size());
        window->present();
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }

    // Plays until the scope is up and its field of view has stopped narrowing; false when it
    // never is.
    bool zoomIn()
    {
        float lastFov = 0.0f;
        int steady = 0;
        for (int i = 0; i < kMaxFramesToZoom && steady < kSteadyFrames; ++i) {
            frame(true);
            const Scene* scene = session->engine().scene();
            const WeaponZoom* zoom = scene ? scene->findBehaviour<WeaponZoom>() : nullptr;
            const ViewCamera* camera = zoom ? zoom->FPSCamera.get() : nullptr;
            if (!camera && scene)
                if (const SceneObject* named = scene->findByName("FPSCamera"))
                    camera = named->getBehaviour<ViewCamera>();
            const bool held = zoom && zoom->IsZoom && camera && camera->fieldOfView == lastFov;
            steady = held ? steady + 1 : 0;
            lastFov = camera ? camera->fieldOfView : 0.0f;
        }
        return steady >= kSteadyFrames;
    }
};

// Stage 0 in a 1280x720 window with the scope at full zoom on the target; the player's touches
// are held where the autoplay left them. range(0) is the render scale in percent, 0 for the
// game's default (the stored setting of a new player).
void BM_FullZoomFrame(benchmark::State& state)
{
    if (!hasDisplay())
        return skipWithoutDisplay(state);
    const float renderScale = static_cast<float>(state.range(0)) / 100.0f;
    WindowedStage stage(renderScale > 0.0f ? renderScale : -1.0f);
    if (!stage.ready())
        return state.SkipWithError(stage.error.c_str());
    if (!stage.zoomIn())
        return state.SkipWithError("the autoplay did not bring the scope to full zoom");
    std::vector<double> times;
    const double workBefore = processMilliseconds();
    for (auto _ : state)
        times.push_back(stage.frame(false));
    state.counters["work_ms"]
        = (processMilliseconds() - workBefore) / static_cast<double>(times.size());
    const double median = percentile(times, 0.5), p95 = percentile(times, 0.95);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    // Above 1 the goal of a 60 fps frame is missed.
    state.counters["p95_to_goal"] = p95 / kFrameGoalMs;
    state.SetLabel(rasterizerThreads());
}
BENCHMARK(BM_FullZoomFrame)
    ->ArgName("scale%")
    ->Arg(0)
    ->Arg(50)
    ->Arg(60)
    ->Arg(100)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

// Runs the game to its first menu frame and reads the start-up line it prints; the time from
// exec to the moment that line arrives, in milliseconds. Negative when the run fails.
double execToFirstMenuFrame(std::string& startupLine)
{
    const std::string dataDir = freshDataDir("start");
    std::vector<std::string> words {
        LONGSHOT_BINARY, "--scene", "1", "--frames", "1", "--stats", "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const Clock::time_point begin = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double ms = -1.0;
    FILE* lines = fdopen(out[0], "r");
    char line[512];
    while (spawned == 0 && lines && std::fgets(line, sizeof line, lines)) {
        if (ms < 0.0 && std::string(line).starts_with("startup:")) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            startupLine = line;
        }
    }
    if (lines)
        std::fclose(lines);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    std::filesystem::remove_all(dataDir);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1.0;
}

void BM_ExecToFirstMenuFrame(benchmark::State& state)
{
    if (!hasDisplay())
        return skipWithoutDisplay(state);
    std::vector<double> times;
    std::string startupLine;
    for (auto _ : state) {
        for (int run = 0; run < kStartRuns; ++run) {
            const double ms = execToFirstMenuFrame(startupLine);
            if (ms < 0.0)
                return state.SkipWithError("the game did not reach its first menu frame");
            times.push_back(ms);
        }
    }
    const double median = percentile(times, 0.5);
    state.counters["median_ms"] = median;
    state.counters["to_goal"] = median / kFirstMenuFrameGoalMs;
    // The phases of the median's neighbourhood, as the game measured them itself.
    startupLine.erase(startupLine.find_last_not_of('\n') + 1);
    state.SetLabel(rasterizerThreads() + " " + startupLine);
}
BENCHMARK(BM_ExecToFirstMenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
