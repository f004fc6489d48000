#include "app/WindowRun.h"

#include "app/CommandLine.h"
#include "app/DisplaySettings.h"
#include "app/GameSession.h"
#include "app/RunResult.h"
#include "app/RunStats.h"
#include "app/StartupStats.h"
#include "core/SaveKeys.h"
#include "engine/Window.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>

namespace {

using Clock = StartupStats::Clock;

double secondsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

bool limitReached(const CommandLine& options, long frame, double seconds)
{
    if (options.frames >= 0)
        return frame >= options.frames;
    return options.seconds >= 0 && seconds >= options.seconds;
}

// Whether the frame being drawn is the run's last: the screenshot is read before it is shown,
// while the picture is still in the back buffer.
bool lastFrame(const CommandLine& options, long frame, double seconds, double frameLength)
{
    return limitReached(options, frame + 1, seconds + frameLength);
}

// The session with its first scene, made on a thread of its own while the window opens: it
// touches neither SDL nor OpenGL.
struct SessionStart {
    std::unique_ptr<GameSession> session;
    double milliseconds = 0.0;
};

SessionStart startSession(const CommandLine& options, const Replay* replay)
{
    const Clock::time_point begin = Clock::now();
    SessionStart start;
    start.session = GameSession::startOrReport(options, replay);
    start.milliseconds = StartupStats::millisecondsBetween(begin, Clock::now());
    return start;
}

// The command line's scale for this run, else the stored setting, read again after each write
// to the store so that a change in the settings shows at once.
float renderScale(const CommandLine& options, GameSession& session)
{
    return options.renderScale > 0 ? static_cast<float>(options.renderScale)
                                   : SaveKeys::readRenderScale(session.store());
}

// The sound card is opened once the first frame is shown, not before: the player sees the game
// sooner, and what the first frame played has moved on silently as it would without a card.
void afterFirstFrame(const CommandLine& options, Engine& engine, StartupStats& startup,
    Clock::time_point firstFrameBegin, Clock::time_point shown, std::unique_ptr<AudioDevice>& audio)
{
    startup.add("first frame", StartupStats::millisecondsBetween(firstFrameBegin, shown));
    if (options.stats)
        startup.print(shown);
    std::string error;
    // Without a sound card the game plays on, silent.
    audio = AudioDevice::open(engine.audio(), engine.log(), error);
    if (!audio)
        engine.log().write("no sound: " + error);
}

} // namespace

int runWindow(const CommandLine& options, const Replay* replay)
{
    const Clock::time_point started = Clock::now();
    StartupStats startup(started);
    std::future<SessionStart> sessionStart
        = std::async(std::launch::async, startSession, std::cref(options), replay);
    // The session's log is its thread's until it is ready: the window and the renderer have one
    // of their own.
    Log frontLog;
    frontLog.setVerbose(options.verbose);
    std::string error;
    Window::Settings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    std::unique_ptr<Window> window = Window::open(settings, frontLog, error);
    std::unique_ptr<Renderer> renderer;
    if (window) {
        startup.add("window", window->openTimes().window);
        startup.add("GL context", window->openTimes().context);
        const Clock::time_point shadersBegin = Clock::now();
        renderer = Renderer::create(frontLog, error);
        startup.add("shaders", StartupStats::millisecondsBetween(shadersBegin, Clock::now()));
    }
    SessionStart start = sessionStart.get();
    if (!start.session)
        return 1;
    startup.add("first scene load", start.milliseconds, true);
    GameSession& session = *start.session;
    Engine& engine = session.engine();
    if (!window) {
        std::fprintf(
            stderr, "longshot: no window (%s); --headless runs without one\n", error.c_str());
        return 1;
    }
    if (!renderer) {
        std::fprintf(stderr, "longshot: cannot draw (%s)\n", error.c_str());
        return 1;
    }
    // The window opened before the store was read: a stored full screen is set now.
    StoredFullScreen fullScreen(session.store());
    if (fullScreen.atStart())
        window->setFullscreen(true);
    std::unique_ptr<AudioDevice> audio;
    UrlOpener::install(engine, std::make_unique<DesktopUrlOpener>());

    // Frame times: the work of a frame, without the wait that paces it.
    RunStats stats;
    RunResult result;
    const bool resultLine = session.replaying() || session.recording();
    // A replay's input comes from its file: the window's own goes here, unread but for a close.
    Input windowInput;
    windowInput.setBindings(engine.input().bindings());
    // One less than the store's revision, so that the first frame reads the settings.
    uint64_t settingsRead = session.store().revision() - 1;
    int pacedRate = 0;
    double pacing = 0.0;
    bool screenshotTaken = false;
    Clock::time_point last = Clock::now();
    const Clock::time_point firstFrameBegin = last;
    for (long frame = 0;
         !limitReached(options, frame, secondsBetween(firstFrameBegin, Clock::now()))
         && !session.replayEnded();
         ++frame) {
        const Clock::time_point begin = Clock::now();
        // The kill cam takes no input: what the player does meanwhile is not part of the run.
        if (!window->pollEvents(
                session.replaying() || session.showingKillCam() ? windowInput : engine.input()))
            break;
        engine.setScreenSize(window->size());
        session.runFrame(static_cast<float>(secondsBetween(last, begin)));
        last = begin;
        if (resultLine)
            result.afterFrame(frame, engine);
        // The stored display settings are read again only after something was written (or the
        // scene asked for another frame rate): a tap in the settings shows in this frame.
        if (session.store().revision() != settingsRead
            || engine.time().targetFrameRate() != pacedRate) {
            settingsRead = session.store().revision();
            pacedRate = engine.time().targetFrameRate();
            if (const std::optional<bool> full = fullScreen.changed(session.store()))
                window->setFullscreen(*full);
            renderer->setRenderScale(renderScale(options, session));
            pacing = frameSeconds(session.store(), pacedRate);
        }
        renderer->draw(session.shownEngine(), window->size());
        const double frameLength = 1.0 / engine.time().targetFrameRate();
        if (!options.screenshot.empty()
            && lastFrame(options, frame, secondsBetween(firstFrameBegin, begin), frameLength)) {
            screenshotTaken = renderer->screenshot(options.screenshot, error);
            if (!screenshotTaken)
                std::fprintf(stderr, "longshot: screenshot not written: %s\n", error.c_str());
        }
        window->present();
        const Clock::time_point shown = Clock::now();
        // Kept for the whole run: a play of hours without --stats must not hold them all.
        if (options.stats)
            stats.addFrame(engine, secondsBetween(begin, shown) * 1000.0);
        if (frame == 0)
            afterFirstFrame(options, engine, startup, firstFrameBegin, shown, audio);
        std::this_thread::sleep_until(begin
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacing)));
    }
    int code = 0;
    if (!options.screenshot.empty() && !screenshotTaken) {
        if (error.empty())
            std::fprintf(
                stderr, "longshot: screenshot not written: the run ended before its last frame\n");
        code = 1;
    }
    if (options.stats) {
        std::string draws = "draws=";
        draws += std::to_string(renderer->stats().draws);
        stats.addField(std::move(draws));
        std::printf("%s\n", stats.line().c_str());
    }
    session.store().flush();
    if (resultLine)
        std::printf("%s\n", result.line(session.stage(), session.store()).c_str());
    return session.keepRecording() ? code : 1;
}
