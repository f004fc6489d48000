/*
 * Checks store links and hands the accepted ones to the opener held in the engine's session state.
 * open() runs storeLinkFault() first and calls the subclass's launch() only when that returns an
 * empty text. The recording opener just notes the link, while the desktop one starts a child
 * process, polls it until it exits or the wait runs out, and keeps the unfinished ones in running_
 * to be reaped later.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// How often a started opener is looked at while it is waited for.
constexpr std::chrono::milliseconds kExitPoll {5};

// The engine's slot for its opener; empty until the app installs one or the first use.
struct InstalledOpener {
    std::unique_ptr<UrlOpener> opener;
};

std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

bool asciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool nameCharacter(char c)
{
    return asciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

// One dot-separated part of an identifier.
std::string nameFault(std::string_view name)
{
    if (name.empty())
        return "has an empty name between dots";
    if (!asciiLetter(name.front()))
        return "has a name that does not start with a letter";
    for (char c : name)
        if (!nameCharacter(c))
            return "holds a character other than letters, digits, '_' and '.'";
    return "";
}

// Faults are worded to follow "the store link" in the message; an empty text means the identifier
// passes.
std::string identifierFault(std::string_view id)
{
    if (id.empty())
        return "has no application identifier";
    if (id.find('.') == std::string_view::npos)
        return "has an identifier of one name; it needs two or more, joined by dots";
    size_t start = 0;
    while (true) {
        const size_t dot = id.find('.', start);
        // For the last name dot is npos, so the length is huge and substr stops at the end of the
        // text. "com.game" gives "com", then "game"; "com." gives "com", then an empty name, which
        // is a fault.
        const std::string_view name = id.substr(start, dot - start);
        if (std::string fault = nameFault(name); !fault.empty())
            return fault;
        if (dot == std::string_view::npos)
            return "";
        start = dot + 1;
    }
}

} // namespace

bool UrlOpener::open(const std::string& url, std::string& error)
{
    if (std::string fault = storeLinkFault(url); !fault.empty()) {
        error = joined({"refused \"", url, "\": ", fault});
        return false;
    }
    return launch(url, error);
}

UrlOpener& UrlOpener::of(Engine& engine)
{
    // Held by reference, so that the recording opener made below stays in the slot for later
    // calls.
    std::unique_ptr<UrlOpener>& opener = engine.sessionState<InstalledOpener>().opener;
    if (!opener)
        opener = std::make_unique<RecordingUrlOpener>(engine.log());
    return *opener;
}

void UrlOpener::install(Engine& engine, std::unique_ptr<UrlOpener> opener)
{
    // The opener replaced is destroyed here, so a reference got from of() must not be kept across
    // an install.
    engine.sessionState<InstalledOpener>().opener = std::move(opener);
}

std::string storeLink(std::string_view applicationId)
{
    std::string link(kStoreLinkPrefix);
    link += applicationId;
    return link;
}

std::string storeLinkFault(std::string_view url)
{
    // substr shortens itself to a URL shorter than the prefix, which then simply compares unequal.
    if (url.substr(0, kStoreLinkPrefix.size()) != kStoreLinkPrefix)
        return joined({"is not a store link (", kStoreLinkPrefix, "...)"});
    if (std::string fault = identifierFault(url.substr(kStoreLinkPrefix.size())); !fault.empty())
        return joined({"the store link ", fault});
    return "";
}

bool openStorePage(Engine& engine, std::string_view applicationId, std::string_view who)
{
    std::string error;
    if (UrlOpener::of(engine).open(storeLink(applicationId), error))
        return true;
    engine.log().write(joined({who, ": the store page was not opened: ", error}));
    return false;
}

bool RecordingUrlOpener::launch(const std::string& url, std::string&)
{
    opened_.push_back(url);
    log_->write(joined({"would open ", url}));
    return true;
}

DesktopUrlOpener::~DesktopUrlOpener()
{
    // One still running when the game ends is the system's to reap.
    reapFinished();
}

void DesktopUrlOpener::reapFinished()
{
    // waitpid gives 0 while the child still runs. Its id (now reaped) or −1 (nothing to wait for)
    // both drop it from the list.
    std::erase_if(running_, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

bool DesktopUrlOpener::launch(const std::string& url, std::string& error)
{
    reapFinished();
    // argv needs writable characters, so the program and URL are copied into locals that outlive
    // the spawn call.
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself instead of setting errno.
    if (const int failed
        = posix_spawnp(&child, program_.c_str(), nullptr, nullptr, argv, environ)) {
        error = joined({"cannot start ", program_, ": ", std::strerror(failed)});
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + exitWait_;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        // A wait interrupted by a signal is tried again; any other error means the exit status
        // can't be learned.
        if (done < 0 && errno != EINTR) {
            error = joined({"lost ", program_, ": ", std::strerror(errno)});
            return false;
        }
        // Tested after the child has been looked at, so even a wait of zero gives it one look.
        if (std::chrono::steady_clock::now() >= deadline) {
            // Still at work on the page: no failure is known.
            running_.push_back(child);
            return true;
        }
        std::this_thread::sleep_for(kExitPoll);
    }
    // Only a normal exit with status 0 is success; the exit status and the signal number are each
    // meaningful only for their own kind of ending.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    error = WIFEXITED(status)
        ? joined({program_, " failed with exit status ", std::to_string(WEXITSTATUS(status))})
        : joined({program_, " was ended by signal ", std::to_string(WTERMSIG(status))});
    return false;
}
