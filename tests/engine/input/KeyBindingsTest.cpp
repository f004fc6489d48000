#include "engine/input/KeyBindings.h"
#include "engine/input/Input.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<Key>;

TEST(KeyBindings, EveryControlHasAKeyAndNoTwoShareAName)
{
    std::set<std::string_view> names;
    for (const KeyBindings::Control& c : KeyBindings::controls()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.defaultKeys.empty());
        EXPECT_FALSE(c.what.empty());
        EXPECT_TRUE(names.insert(c.name).second);
        EXPECT_EQ(KeyBindings::find(c.name), &c);
        EXPECT_EQ(KeyBindings().keys(c.name), c.defaultKeys);
    }
    EXPECT_EQ(KeyBindings::find("Fire"), nullptr) << "scene files name a control exactly";
}

// The README's table of controls is the one players read: it must say what the table holds.
TEST(KeyBindings, TheReadmeListsEveryControlWithItsDefaultKeysAndPadButton)
{
    std::ifstream in(std::string(LONGSHOT_SCENES_DIR) + "/../README.md");
    ASSERT_TRUE(in);
    std::ostringstream readme;
    readme << in.rdbuf();
    for (const KeyBindings::Control& c : KeyBindings::controls()) {
        std::string row = "| `";
        row.append(c.name);
        row += "` | ";
        for (size_t i = 0; i < c.defaultKeys.size(); ++i) {
            row += i == 0 ? "`" : ", `";
            row.append(keyName(c.defaultKeys[i]));
            row += '`';
        }
        row += " |";
        if (c.pad) {
            row += " `";
            row.append(padButtonName(*c.pad));
            row += '`';
        }
        row += " | ";
        row.append(c.what);
        row += " |";
        EXPECT_NE(readme.str().find(row), std::string::npos) << row;
    }
}

// A key file applied to the defaults: which keys two controls end with, and what the log says.
TEST(KeyBindings, AKeyFileChangesTheKeysOfItsGoodLinesAndReportsTheBadOnes)
{
    struct Case {
        const char* what;
        const char* text;
        Keys fire;
        Keys reload;
        std::vector<std::string> problems;
    };
    const Keys defaultFire {Key::Space};
    const Keys defaultReload {Key::R};
    const Case cases[] = {
        {"an empty file", "", defaultFire, defaultReload, {}},
        {"comments and blank lines", "# my keys\n\n   \n  # fire = F\n", defaultFire, defaultReload,
            {}},
        {"one key", "fire = F\n", {Key::F}, defaultReload, {}},
        {"a digit", "reload = 5\n", defaultFire, {Key::Digit5}, {}},
        {"two keys, spaces and a comment after", "  reload=R ,  Tab   # both hands\n", defaultFire,
            {Key::R, Key::Tab}, {}},
        {"any case, no newline at the end", "FIRE = enter", {Key::Enter}, defaultReload, {}},
        {"Windows line ends", "fire = F\r\nreload = Q\r\n", {Key::F}, {Key::Q}, {}},
        {"the later of two lines", "fire = F\nfire = Enter\n", {Key::Enter}, defaultReload, {}},
        {"no =", "fire F\nreload = Q\n", defaultFire, {Key::Q},
            {"keys.txt:1: no '=' between a control and its keys; the defaults are kept"}},
        {"an unknown control", "\nfier = F\n", defaultFire, defaultReload,
            {"keys.txt:2: unknown control \"fier\"; the defaults are kept"}},
        {"an unknown key keeps the whole line out", "fire = F, Hyper\n", defaultFire, defaultReload,
            {"keys.txt:1: unknown key \"Hyper\" for \"fire\"; its default keys are kept"}},
        {"no key", "reload =\nfire = F,\n", {Key::Space}, defaultReload,
            {"keys.txt:1: a key is missing for \"reload\"; its default keys are kept",
                "keys.txt:2: a key is missing for \"fire\"; its default keys are kept"}},
        {"a bad line keeps an earlier good one", "fire = F\nfire = Meta\n", {Key::F}, defaultReload,
            {"keys.txt:2: unknown key \"Meta\" for \"fire\"; its default keys are kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyBindings bindings;
        EXPECT_EQ(bindings.read(c.text, "keys.txt"), c.problems);
        EXPECT_EQ(bindings.keys("fire"), c.fire);
        EXPECT_EQ(bindings.keys("reload"), c.reload);
        EXPECT_EQ(bindings.keys("holdBreath"), (Keys {Key::LeftShift, Key::RightShift, Key::B}))
            << "a control the file leaves alone";
    }
}

// The game asks for controls, never keys: a moved control answers to its new key only.
TEST(KeyBindings, AControlIsWorkedByItsBoundKeysAndItsPadButton)
{
    Input input;
    KeyBindings bindings;
    ASSERT_TRUE(bindings.read("reload = Tab\n", "keys.txt").empty());
    input.setBindings(bindings);
    struct Case {
        const char* what;
        Key key;
        bool reload;
    };
    const Case cases[] = {{"the new key", Key::Tab, true}, {"the old key", Key::R, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input.keyEvent(c.key, true);
        EXPECT_EQ(input.controlDown("reload"), c.reload);
        EXPECT_EQ(input.controlHeld("reload"), c.reload);
        input.beginFrame();
        EXPECT_FALSE(input.controlDown("reload"));
        input.keyEvent(c.key, false);
    }
    input.padButton(PadButton::X, true);
    EXPECT_TRUE(input.controlDown("reload")) << "the pad's button stays";
    EXPECT_FALSE(input.controlDown("fire"));
}

} // namespace
