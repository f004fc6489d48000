#include "engine/input/Key.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Scene files and the window name keys by these names: the name table must stay in step with
// the enum as keys are added.
TEST(Key, EveryKeyHasItsOwnNameAndIsFoundByIt)
{
    std::set<std::string_view> names;
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key key = static_cast<Key>(i);
        const std::string_view name = keyName(key);
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_EQ(keyFromName(name), key);
    }

    struct Case {
        Key key;
        std::string_view name;
    };
    const Case cases[] = {{Key::Space, "Space"}, {Key::LeftShift, "LeftShift"}, {Key::C, "C"},
        {Key::V, "V"}, {Key::X, "X"}, {Key::Z, "Z"}, {Key::Plus, "Plus"}, {Key::F11, "F11"}};
    for (const Case& c : cases)
        EXPECT_EQ(keyName(c.key), c.name);
    EXPECT_EQ(keyFromName("z"), std::nullopt) << "names are written as listed";
    EXPECT_EQ(keyName(Key::Count), "?");
}

} // namespace
