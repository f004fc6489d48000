#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

class Engine;
class Log;

// The platform's way to show a web or store page: the desktop's opener in a window run, a
// recording one headless and in tests. Only store links are opened: a URL from a scene file
// reaches the platform only after it passed storeLinkFault(), so that no scene can make the
// game start anything else.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Opens `url`; false with the reason in `error` when the URL is refused or the platform
    // could not open it.
    bool open(const std::string& url, std::string& error);

    // The running engine's opener: the one the app installed, or a recording one.
    static UrlOpener& of(Engine& engine);
    static void install(Engine& engine, std::unique_ptr<UrlOpener> opener);

protected:
    // Hands an already checked URL to the platform.
    virtual bool launch(const std::string& url, std::string& error) = 0;
};

// The game's own identifier in the app store.
inline constexpr std::string_view kApplicationId = "com.longshot.sniper";
inline constexpr std::string_view kStoreLinkPrefix = "market://details?id=";

// "market://details?id=" followed by `applicationId`.
std::string storeLink(std::string_view applicationId);
// What is wrong with `url` as a store link (the prefix, then an identifier of dot-separated
// names that start with a letter and hold letters, digits and underscores); empty when nothing.
std::string storeLinkFault(std::string_view url);

// Opens the store page of `applicationId` through the engine's opener; a refusal or a failure
// goes to the log under `who`, and false is returned.
bool openStorePage(Engine& engine, std::string_view applicationId, std::string_view who);

// Remembers what it was asked to open and logs it: nothing leaves the process.
class RecordingUrlOpener : public UrlOpener {
public:
    explicit RecordingUrlOpener(Log& log)
        : log_(&log)
    { }
    const std::vector<std::string>& opened() const { return opened_; }

protected:
    bool launch(const std::string& url, std::string& error) override;

private:
    Log* log_;
    std::vector<std::string> opened_;
};

// Starts the desktop's opener (`program`, found on PATH) with the URL as its one argument,
// never through a shell. A desktop's opener hands the page to the browser and exits at once,
// and its exit status says whether it could; one that runs the browser itself would hold the
// game, so it is waited for `exitWait` at most, then left to run and reaped once it is done.
class DesktopUrlOpener : public UrlOpener {
public:
    static constexpr std::chrono::milliseconds kExitWait {3000};

    explicit DesktopUrlOpener(
        std::string program = "xdg-open", std::chrono::milliseconds exitWait = kExitWait)
        : program_(std::move(program))
        , exitWait_(exitWait)
    { }
    ~DesktopUrlOpener() override;
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

protected:
    bool launch(const std::string& url, std::string& error) override;

private:
    void reapFinished();

    std::string program_;
    std::chrono::milliseconds exitWait_;
    // Openers still running after their wait.
    std::vector<pid_t> running_;
};
