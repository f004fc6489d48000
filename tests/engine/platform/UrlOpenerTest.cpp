/*
 * Follows a store link from its check to the program that opens it. The first test settles which
 * links pass; the next two cover an opener that merely records, and each engine holding its own.
 * The desktop tests start a shell script, put first on PATH, as a real child process, then read
 * back the arguments it wrote and look for a child left unreaped. PATH and children belong to the
 * whole process, so these tests must run one at a time and clean up before they end.
 */
#include "TestWorld.h"

#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(StoreLink, OnlyAStoreLinkWithAWellFormedIdentifierPasses)
{
    struct Case {
        const char* url;
        bool passes;
    };
    // A passing identifier has at least two parts joined by dots, each starting with a letter and
    // going on in ASCII letters, digits or underscores. So "a.b" passes, while "com" has one part,
    // "com..game" an empty one and "com.2game" one that starts with a digit. The prefix must match
    // exactly, in lower case and with nothing before it, and nothing may follow the identifier,
    // not even a newline.
    const Case cases[] = {
        {"market://details?id=com.longshot.sniper", true},
        {"market://details?id=a.b", true},
        {"market://details?id=Com.Game_2.x9", true},
        {"market://details?id=", false},
        {"market://details?id=com", false},
        {"market://details?id=com.", false},
        {"market://details?id=.com.game", false},
        {"market://details?id=com..game", false},
        {"market://details?id=com.2game", false},
        {"market://details?id=_com.game", false},
        {"market://details?id=com.game;rm -rf ~", false},
        {"market://details?id=com.game && reboot", false},
        {"market://details?id=com.game|cat", false},
        {"market://details?id=com.$(id).game", false},
        {"market://details?id=com.`id`.game", false},
        {"market://details?id=com.game\n", false},
        {"market://details?id=com.game x", false},
        {"market://details?id=com.gäme.x", false},
        {"market://details?id=com.game&referrer=x", false},
        {"https://example.com/a.b", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"MARKET://details?id=com.game", false},
        {" market://details?id=com.game", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // An empty fault means the link passes; otherwise the text says why not, and is printed if
        // the expectation fails.
        EXPECT_EQ(storeLinkFault(c.url).empty(), c.passes) << storeLinkFault(c.url);
    }
    EXPECT_EQ(storeLink("com.longshot.sniper"), "market://details?id=com.longshot.sniper");
    EXPECT_TRUE(storeLinkFault(storeLink(kApplicationId)).empty());
}

TEST(RecordingUrlOpener, RecordsWhatItPassesAndRefusesTheRest)
{
    Log log;
    log.setEcho(false);
    RecordingUrlOpener opener(log);
    std::string error;
    EXPECT_FALSE(opener.open("market://details?id=com.a;b", error));
    EXPECT_NE(error.find("market://details?id=com.a;b"), std::string::npos) << error;
    EXPECT_TRUE(opener.opened().empty());

    // Cleared so that the check below sees what the successful call leaves, not the earlier
    // refusal.
    error.clear();
    EXPECT_TRUE(opener.open("market://details?id=com.a.b", error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(opener.opened(), std::vector<std::string> {"market://details?id=com.a.b"});
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "would open market://details?id=com.a.b");
}

TEST(UrlOpener, EachEngineHasItsOwnOpenerRecordingUntilOneIsInstalled)
{
    TestWorld a;
    TestWorld b;
    // The cast gives null if the default opener is of another type, and the assertion stops the
    // test before the pointer is used.
    auto* recording = dynamic_cast<RecordingUrlOpener*>(&UrlOpener::of(*a.engine));
    ASSERT_NE(recording, nullptr) << "an engine without an installed opener records";
    EXPECT_TRUE(openStorePage(*a.engine, "com.a.b", "Test"));
    EXPECT_EQ(recording->opened().size(), 1u);
    EXPECT_NE(&UrlOpener::of(*a.engine), &UrlOpener::of(*b.engine));

    auto installed = std::make_unique<RecordingUrlOpener>(b.log);
    const RecordingUrlOpener* own = installed.get();
    UrlOpener::install(*b.engine, std::move(installed));
    EXPECT_EQ(&UrlOpener::of(*b.engine), own);

    // The spaces and the lack of a dot rule this identifier out, so the newly installed opener
    // must record nothing.
    EXPECT_FALSE(openStorePage(*b.engine, "not an id", "Test"));
    EXPECT_TRUE(own->opened().empty());
    EXPECT_NE(b.log.lines().back().find("Test: the store page was not opened: refused"),
        std::string::npos)
        << b.log.lines().back();
}

// A folder of its own on PATH with a stand-in for the desktop's opener: a script that runs
// `first`, writes each argument it was given on a line of its own, then exits with the status
// it is told.
struct StandInOpener {
    explicit StandInOpener(int exitStatus = 0, const std::string& first = "")
    {
        // Together with the process id, the counter keeps folders apart, both within a run and
        // between runs side by side.
        static int made = 0;
        dir = fs::temp_directory_path()
            / ("longshot-opener-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        fs::create_directories(dir);
        const fs::path script = dir / "xdg-open";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before anything runs it. Quoting "$@" keeps an argument whole: a URL passed as one
        // argument gives one line, one split in two would give two. The arguments file appears
        // only after `first` has finished.
        std::ofstream(script) << "#!/bin/sh\n"
                              << first << "\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << arguments().string() << "'\nexit " << exitStatus << "\n";
        fs::permissions(script, fs::perms::owner_all);
        // Copied into a string at once, since setenv may invalidate the pointer getenv returned.
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    ~StandInOpener()
    {
        ::setenv("PATH", oldPath.c_str(), 1);
        // The overload with an error code does not throw when removal fails, which in a destructor
        // would end the program.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path arguments() const { return dir / "arguments"; }
    // Gives an empty string if the script has not yet created its file.
    std::string written() const
    {
        std::ifstream in(arguments());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
    std::string oldPath;
};

// True if this process has any child, running or finished: waitpid gives 0 for a running one and
// its id for a finished one, and fails with ECHILD when there is none. A finished child is reaped
// by the call itself, so a second call can answer differently.
bool childLeft()
{
    return ::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

TEST(DesktopUrlOpener, HandsTheUrlAsOneArgumentAndWaitsForTheOpener)
{
    StandInOpener standIn;
    DesktopUrlOpener opener;
    std::string error;
    ASSERT_TRUE(opener.open("market://details?id=com.longshot.sniper", error)) << error;
    // Read straight after open returns, so this holds only if open waited for the script to end.
    EXPECT_EQ(standIn.written(), "market://details?id=com.longshot.sniper\n");
    EXPECT_FALSE(childLeft());
}

TEST(DesktopUrlOpener, ARefusedUrlStartsNothing)
{
    StandInOpener standIn;
    DesktopUrlOpener opener;
    for (const char* url : {"market://details?id=com.a;touch x", "https://a.b", ""}) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_FALSE(opener.open(url, error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(standIn.arguments()));
    }
}

TEST(DesktopUrlOpener, AnOpenerThatFailsOrIsMissingIsReported)
{
    {
        StandInOpener failing(3);
        DesktopUrlOpener opener;
        std::string error;
        EXPECT_FALSE(opener.open("market://details?id=com.a.b", error));
        EXPECT_EQ(error, "xdg-open failed with exit status 3");
        EXPECT_FALSE(childLeft());
    }
    DesktopUrlOpener missing("longshot-no-such-opener");
    std::string error;
    EXPECT_FALSE(missing.open("market://details?id=com.a.b", error));
    // Finding the text at position 0 makes this a test of how the message starts; the system's
    // reason after it may vary.
    EXPECT_EQ(error.rfind("cannot start longshot-no-such-opener: ", 0), 0u) << error;
    EXPECT_FALSE(childLeft());
}

// An opener that runs the browser itself would hold the game: it is left to run once its wait
// is over, and reaped when it is done.
TEST(DesktopUrlOpener, AnOpenerThatKeepsRunningIsLeftToRunAndReapedWhenDone)
{
    StandInOpener slow(0, "sleep 0.3");
    {
        // The wait of 20 ms ends long before the script's sleep of 300 ms, so open has to report
        // success with the child still running.
        DesktopUrlOpener opener("xdg-open", std::chrono::milliseconds(20));
        std::string error;
        ASSERT_TRUE(opener.open("market://details?id=com.a.b", error)) << error;
        EXPECT_TRUE(childLeft()) << "it is still at work";
        // Until the stand-in has exited, without reaping it.
        siginfo_t info {};
        // WNOWAIT leaves the finished child to be reaped by the code under test. By then the
        // script has also written its arguments, so the file can be read.
        ASSERT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
        EXPECT_EQ(slow.written(), "market://details?id=com.a.b\n");
    }
    // Checked after the block, once the opener has been destroyed, by when the finished child must
    // have been reaped.
    EXPECT_FALSE(childLeft());
}

} // namespace
