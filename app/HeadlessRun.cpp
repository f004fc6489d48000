#include "app/HeadlessRun.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "app/GameSession.h"
#include "app/MemoryUse.h"
#include "app/RunResult.h"
#include "app/RunStats.h"
#include "core/Shot.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr long kFramesPerSecond = 60;
constexpr float kFrame = 1.0f / kFramesPerSecond;

const char* struckName(Shot::Struck struck)
{
    switch (struck) {
    case Shot::Struck::Target:
        return "target";
    case Shot::Struck::Bystander:
        return "bystander";
    case Shot::Struck::Miss:
        break;
    }
    return "miss";
}

// One shot for tools that read the run: metres, seconds and centimetres, then what it struck.
std::string format(const Shot& shot)
{
    char line[256];
    std::snprintf(line, sizeof line, "shot: range=%.1fm time=%.3fs drop=%dcm struck=%s",
        static_cast<double>(shot.range), static_cast<double>(shot.flightTime),
        static_cast<int>(std::lround(shot.drop * 100.0f)), struckName(shot.struck));
    std::string s = line;
    if (shot.struck != Shot::Struck::Miss)
        s.append(" zone=").append(shot.zone).append(shot.killed ? " killed=yes" : " killed=no");
    else if (shot.aimed)
        s.append(" miss=")
            .append(std::to_string(std::lround(shot.missBy() * 100.0f)))
            .append("cm dir=")
            .append(shot.missDirection());
    else
        s.append(" miss=none");
    std::snprintf(line, sizeof line, " sway=%.4f breath=%s", static_cast<double>(shot.sway),
        shot.breathHeld ? "held" : "free");
    return s.append(line);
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
        // Every frame's figures are kept until the end: only when they are to be printed.
        if (options.stats)
            stats.addFrame(engine);
        result.afterFrame(frame, engine);
        if (options.progress && frame % kFramesPerSecond == 0)
            reportProgress(frame, engine);
        if (untilResult && result.hasResult())
            break;
    }
    // The result is reported once it is on the disk: the flush waits for the mission's result
    // batch, committed on the store's thread.
    session->store().flush();
    for (const Shot& shot : result.shots())
        std::printf("%s\n", format(shot).c_str());
    std::printf("%s\n", result.line(session->stage(), session->store()).c_str());
    if (options.stats)
        std::printf("%s\n", stats.line().c_str());
    return session->keepRecording() ? 0 : 1;
}

namespace {

// The .json files of `dir`, sorted; false when the folder cannot be read.
bool jsonFilesIn(const fs::path& dir, std::vector<fs::path>& files)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return !ec;
}

// `text` as a JSON string; outside printable ASCII as "\u00XX", which no template name holds,
// so that the loader refuses such a name in its own words.
std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The scene folder and its scene files, or the reason there is nothing to check.
bool sceneFilesToCheck(const fs::path& dir, std::vector<fs::path>& scenes, std::string& error)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + " is not a folder";
        return false;
    }
    if (!jsonFilesIn(dir, scenes)) {
        error = "cannot read the folder " + dir.string();
        return false;
    }
    if (scenes.empty()) {
        error = "no scene files (*.json) in " + dir.string();
        return false;
    }
    return true;
}

} // namespace

int checkScenes(const CommandLine& options)
{
    std::string error;
    const fs::path dir = GameSession::scenesDir(options, error);
    std::vector<fs::path> scenes;
    if (dir.empty() || !sceneFilesToCheck(dir, scenes, error)) {
        std::fprintf(stderr, "longshot: --check-scenes: %s\n", printableText(error).c_str());
        return 1;
    }
    // A folder without templates has none to check; one that cannot be read is a failure.
    std::vector<fs::path> templates;
    std::error_code ec;
    int failures = 0;
    if (fs::exists(dir / "templates", ec) && !jsonFilesIn(dir / "templates", templates)) {
        std::printf("FAIL %s: cannot read the folder\n",
            printableText((dir / "templates").string()).c_str());
        ++failures;
    }

    BehaviourRegistry registry;
    registerAllBehaviours(registry);
    // One line a file, written out at once: a line already printed stays if a later file
    // brings the check down.
    auto check = [&](const fs::path& file, auto load) {
        Log log;
        log.setEcho(false);
        KeyValueStore store(":memory:", &log);
        Engine engine(registry, store, log, {dir.string(), options.seed});
        std::string reason;
        const std::string shown = printableText(file.string());
        if (!load(engine, reason)) {
            std::printf("FAIL %s: %s\n", shown.c_str(), reason.c_str());
            std::fflush(stdout);
            ++failures;
            return;
        }
        // A few seconds of play: a scene that loads but breaks on its first frames is caught too.
        for (int i = 0; i < 180; ++i)
            engine.runFrame(kFrame);
        std::printf("ok   %s\n", shown.c_str());
        std::fflush(stdout);
    };
    for (const fs::path& p : scenes)
        check(p, [&](Engine& engine, std::string& reason) {
            return engine.loadSceneFile(p.string(), -1, &reason);
        });
    // Each template alone, as the only object of a scene of the check's own.
    for (const fs::path& t : templates)
        check(t, [&](Engine& engine, std::string& reason) {
            std::string text = R"({"name": "template check", "objects": [{"template": )";
            text += jsonString(t.stem().string());
            text += "}]}";
            return engine.loadSceneText(text, "--check-scenes", -1, &reason);
        });
    std::printf(
        "%zu scene(s), %zu template(s), %d failed\n", scenes.size(), templates.size(), failures);
    return failures == 0 ? 0 : 1;
}
