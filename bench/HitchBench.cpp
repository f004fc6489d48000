// The frames a player would feel as a hitch, headless: the first frame of stage 0 after its
// load, the frame in which the autoplay's first shot is fired, and the frame in which the won
// mission's result is written to the store. A new session (a new engine,
// with nothing made yet) for every repeat, so that nothing made by an earlier one hides a cost.
// The load itself is timed too: what was taken out of the frames must not simply move there.

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "core/GameController.h"
#include "engine/scene/Scene.h"
#include "weapon/Gun.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kShotFrameGoalMs = 0.5;
constexpr double kResultFrameGoalMs = 1.0;
// Stage 0's first shot comes within seconds, and the autoplay's win within a minute; a run
// without them is a fault of the benchmark.
constexpr int kMaxFramesToShot = 60 * 20;
constexpr int kMaxFramesToResult = 60 * 90;

double millisecondsSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<GameSession> stageZero(double& loadMs)
{
    CommandLine options;
    options.stage = 0;
    options.autoplay = "win";
    options.dataDir = (std::filesystem::temp_directory_path()
        / ("longshot-bench-hitch-" + std::to_string(getpid())))
                          .string();
    std::filesystem::remove_all(options.dataDir);
    std::string error;
    const Clock::time_point begin = Clock::now();
    std::unique_ptr<GameSession> session = GameSession::start(options, error);
    loadMs = millisecondsSince(begin);
    if (session)
        session->engine().log().setEcho(false);
    return session;
}

// Cartridges in the chamber and the clips of every rifle: one less after a shot.
int rounds(const Scene& scene)
{
    int total = 0;
    for (const Gun* gun : scene.findAllBehaviours<Gun>())
        total += gun->AmmoIn + gun->Clip;
    return total;
}

void BM_StageLoadAndFirstFrame(benchmark::State& state)
{
    std::vector<double> loads, firstFrames;
    for (auto _ : state) {
        double loadMs = 0.0;
        std::unique_ptr<GameSession> session = stageZero(loadMs);
        if (!session)
            return state.SkipWithError("stage 0 did not load");
        const Clock::time_point begin = Clock::now();
        session->runFrame(kFrame);
        firstFrames.push_back(millisecondsSince(begin));
        loads.push_back(loadMs);
    }
    state.counters["load_ms"] = median(loads);
    state.counters["first_frame_ms"] = median(firstFrames);
}
BENCHMARK(BM_StageLoadAndFirstFrame)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_ShotFrame(benchmark::State& state)
{
    std::vector<double> shotFrames;
    for (auto _ : state) {
        double loadMs = 0.0;
        std::unique_ptr<GameSession> session = stageZero(loadMs);
        if (!session)
            return state.SkipWithError("stage 0 did not load");
        const int before = rounds(*session->engine().scene());
        const size_t shots = shotFrames.size();
        for (int frame = 0; frame < kMaxFramesToShot; ++frame) {
            const Clock::time_point begin = Clock::now();
            session->runFrame(kFrame);
            const double ms = millisecondsSince(begin);
            if (rounds(*session->engine().scene()) < before) {
                shotFrames.push_back(ms);
                break;
            }
        }
        if (shotFrames.size() == shots)
            return state.SkipWithError("the autoplay fired no shot on stage 0");
    }
    state.counters["shot_frame_ms"] = median(shotFrames);
    state.counters["to_goal"] = median(shotFrames) / kShotFrameGoalMs;
}
BENCHMARK(BM_ShotFrame)->Iterations(9)->Unit(benchmark::kMillisecond);

// The frame in which the result screen opens writes the result batch; its commit runs on the
// store's thread, so the frame must not include it. commit_ms is how long after that frame the
// batch was on the disk, for comparison.
void BM_ResultFrame(benchmark::State& state)
{
    std::vector<double> resultFrames, commits;
    for (auto _ : state) {
        double loadMs = 0.0;
        std::unique_ptr<GameSession> session = stageZero(loadMs);
        if (!session)
            return state.SkipWithError("stage 0 did not load");
        const std::vector<GameController*> controllers
            = session->engine().scene()->findAllBehaviours<GameController>();
        if (controllers.empty())
            return state.SkipWithError("stage 0 has no GameController");
        const GameController& gc = *controllers.front();
        for (int frame = 0; frame < kMaxFramesToResult && !gc.resultShown(); ++frame) {
            const Clock::time_point begin = Clock::now();
            session->runFrame(kFrame);
            if (gc.resultShown())
                resultFrames.push_back(millisecondsSince(begin));
        }
        if (!gc.resultShown() || gc.failureShown())
            return state.SkipWithError("the autoplay did not win stage 0");
        const Clock::time_point shown = Clock::now();
        session->store().waitForWrites();
        commits.push_back(millisecondsSince(shown));
    }
    state.counters["result_frame_ms"] = median(resultFrames);
    state.counters["commit_ms"] = median(commits);
    state.counters["to_goal"] = median(resultFrames) / kResultFrameGoalMs;
}
BENCHMARK(BM_ResultFrame)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
