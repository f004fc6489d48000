#include "app/HeadlessRun.h"

#include "app/CommandLine.h"
#include "app/GameRegistry.h"
#include "app/GameSession.h"
#include "app/RunStats.h"
#include "app/StateHash.h"
#include "core/GameController.h"
#include "core/SaveKeys.h"
#include "core/ShotLog.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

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
    std::vector<Shot> shots;
    // Found once per scene; empty again when its scene goes.
    Ref<GameController> controller;

    void observe(Engine& engine)
    {
        if (const ShotLog* log = engine.scene() ? engine.scene()->service<ShotLog>() : nullptr)
            shots = log->shots;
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

std::string format(const Outcome& o, int stage, KeyValueStore& store, const StateHash& hash)
{
    return "result: " + o.mission + " detail=" + o.detail + " stage=" + std::to_string(stage)
        + " kills=" + std::to_string(o.kills)
        + " coins=" + std::to_string(SaveKeys::read(store, SaveKeys::kCoins)) + " lives="
        + std::to_string(SaveKeys::read(store, SaveKeys::kLives)) + " hash=" + hash.hex();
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
        stats.addFrame(engine);
        outcome.observe(engine);
        addFrame(hash, frame, engine, outcome);
        if (untilResult && outcome.mission != "NONE")
            break;
    }
    session->store().flush();
    for (const Shot& shot : outcome.shots)
        std::printf("%s\n", format(shot).c_str());
    std::printf("%s\n", format(outcome, session->stage(), session->store(), hash).c_str());
    if (options.stats)
        std::printf("%s\n", stats.line().c_str());
    return 0;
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
