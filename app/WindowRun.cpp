#include "app/WindowRun.h"

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/RunStats.h"
#include "engine/Window.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

} // namespace

int runWindow(const CommandLine& options)
{
    std::unique_ptr<GameSession> session = GameSession::startOrReport(options);
    if (!session)
        return 1;
    std::string error;
    Engine& engine = session->engine();
    Window::Settings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    std::unique_ptr<Window> window = Window::open(settings, engine.log(), error);
    if (!window) {
        std::fprintf(
            stderr, "longshot: no window (%s); --headless runs without one\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Renderer> renderer = Renderer::create(engine.log(), error);
    if (!renderer) {
        std::fprintf(stderr, "longshot: cannot draw (%s)\n", error.c_str());
        return 1;
    }
    // Without a sound card the game plays on, silent.
    std::unique_ptr<AudioDevice> audio = AudioDevice::open(engine.audio(), engine.log(), error);
    if (!audio)
        engine.log().write("no sound: " + error);
    UrlOpener::install(engine, std::make_unique<DesktopUrlOpener>());

    // Frame times: the work of a frame, without the wait that paces it.
    RunStats stats;
    bool screenshotTaken = false;
    Clock::time_point last = Clock::now();
    const Clock::time_point started = last;
    for (long frame = 0; !limitReached(options, frame, secondsBetween(started, Clock::now()));
         ++frame) {
        const Clock::time_point begin = Clock::now();
        if (!window->pollEvents(engine.input()))
            break;
        engine.setScreenSize(window->size());
        session->runFrame(static_cast<float>(secondsBetween(last, begin)));
        last = begin;
        renderer->draw(engine, window->size());
        const double frameLength = 1.0 / engine.time().targetFrameRate();
        if (!options.screenshot.empty()
            && lastFrame(options, frame, secondsBetween(started, begin), frameLength)) {
            screenshotTaken = renderer->screenshot(options.screenshot, error);
            if (!screenshotTaken)
                std::fprintf(stderr, "longshot: screenshot not written: %s\n", error.c_str());
        }
        window->present();
        stats.addFrame(engine, secondsBetween(begin, Clock::now()) * 1000.0);
        std::this_thread::sleep_until(begin
            + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(frameLength)));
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
    session->store().flush();
    return code;
}
