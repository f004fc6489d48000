/*
 * Checks where the key file is looked for, and what reading it does to the key bindings and the
 * log. The first test hands KeyFile::path its two folder values as plain arguments, so the real
 * environment plays no part. The second writes one small file per case and passes it through
 * KeyFile::apply with a fresh Input and Log, so no case sees another's bindings or lines.
 */
#include "app/KeyFile.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

TEST(KeyFile, LivesInTheConfigFolderOfTheDesktop)
{
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        std::optional<std::string> path;
    };
    // An empty string counts as unset: "" beside /home/p falls back to /home/p/.config, and an
    // empty home with no config folder gives no path at all.
    const Case cases[] = {
        {"/x/config", "/home/p", "/x/config/longshot/keys.txt"},
        {nullptr, "/home/p", "/home/p/.config/longshot/keys.txt"},
        {"", "/home/p", "/home/p/.config/longshot/keys.txt"},
        {"/x/config", nullptr, "/x/config/longshot/keys.txt"},
        {nullptr, "", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << (c.xdgConfigHome ? c.xdgConfigHome : "unset") << " " << (c.home ? c.home : "unset"));
        EXPECT_EQ(KeyFile::path(c.xdgConfigHome, c.home), c.path);
    }
}

// The file as the game reads it at start: its good lines change the keys, its bad lines are
// logged by file and line, and no file at all changes nothing and says nothing.
TEST(KeyFile, AppliesItsGoodLinesAndLogsItsBadOnes)
{
    // The process id keeps test processes that run at once out of each other's folder.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("longshot-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "keys.txt").string();
    struct Case {
        const char* what;
        std::optional<std::string> text;
        Key fire;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"no file", std::nullopt, Key::Space, {}},
        {"a good file", "# mine\nfire = F\n", Key::F, {}},
        {"a bad line", "fire = F\nreload = Nowhere\n", Key::F,
            {file + ":2: unknown key \"Nowhere\" for \"reload\"; its default keys are kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // apply reads it.
        if (c.text)
            std::ofstream(file) << *c.text;
        Input input;
        Log log;
        log.setEcho(false);
        KeyFile::apply(file, input, log);
        EXPECT_EQ(input.bindings().keys("fire"), std::vector<Key> {c.fire});
        EXPECT_EQ(input.bindings().keys("reload"), std::vector<Key> {Key::R});
        EXPECT_EQ(log.lines(), c.logged);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
