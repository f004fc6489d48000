#include "app/HeadlessRun.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "app/GameSession.h"
#include "app/RunResult.h"
#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

} // namespace

int runHeadless(const CommandLine& options, const Replay* replay)
{
    std::unique_ptr<GameSession> session = GameSession::startOrReport(options, replay);
    if (!session)
        return 1;
    Engine& engine = session->engine();
    // A replay plays every frame recorded: the run it was may have gone on past its result.
    const bool untilResult = options.seconds < 0 && options.frames < 0 && !session->replaying();
    const double seconds = options.seconds >= 0 ? options.seconds
        : session->replaying()                  ? std::numeric_limits<double>::infinity()
                                                : kDefaultSecondsLimit;
    RunResult result;
    RunStats stats;
    for (long frame = 0; !session->replayEnded(); ++frame) {
        if (options.frames >= 0 ? frame >= options.frames : engine.time().unscaledTime() >= seconds)
            break;
        session->runFrame(kFrame);
        stats.addFrame(engine);
        result.afterFrame(frame, engine);
        if (untilResult && result.hasResult())
            break;
    }
    session->store().flush();
    std::printf("%s\n", result.line(session->stage(), session->store()).c_str());
    if (options.stats)
        std::printf("%s\n", stats.line().c_str());
    return session->keepRecording(options) ? 0 : 1;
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
