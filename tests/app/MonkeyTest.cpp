#include "app/Monkey.h"

#include "TestWorld.h"
#include "core/LabelText.h"
#include "engine/input/Input.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace {

// The shipped menu, as a player first sees it, pressed by a monkey.
struct MonkeyOnTheMenu {
    explicit MonkeyOnTheMenu(uint64_t seed)
        : monkey(seed)
    {
        for (const char* counter : {"promo_counter", "rate_counter", "gameOpenCounter"})
            w.store.setInt(counter, 0);
        LabelText::onStart(*w.engine) = true;
        w.engine->loadScene(1);
    }

    // One frame: the monkey's presses, read back as the engine sees them, then the frame.
    std::string frame()
    {
        monkey.beforeFrame(*w.engine);
        std::ostringstream seen;
        for (const Input::Touch& t : w.engine->input().touches())
            seen << t.id << '@' << t.position.x << ',' << t.position.y << ':'
                 << static_cast<int>(t.phase) << ' ';
        for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            if (w.engine->input().keyHeld(static_cast<Key>(k)))
                seen << 'k' << k << ' ';
        w.frames(1);
        return seen.str();
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    Monkey monkey;
};

constexpr int kFrames = 600;

// A run is repeated from its seed alone: a draw from anything else (the game's own random
// source, the order of a hashed container, the clock) would show here as two traces that part.
TEST(Monkey, TheSameSeedPressesTheSameWayAndAnotherSeedOtherwise)
{
    MonkeyOnTheMenu first(7), again(7), other(8);
    std::string a, b, c;
    for (int i = 0; i < kFrames; ++i) {
        a += first.frame() + '\n';
        b += again.frame() + '\n';
        c += other.frame() + '\n';
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// Its fingers go down in whole pixels on the screen, as a person's do, and none stays down for
// ever: a finger never lifted would hold a button and hide every later press from it.
TEST(Monkey, TouchesTheScreenInWholePixelsAndLiftsEveryFinger)
{
    MonkeyOnTheMenu run(3);
    std::set<long> down;
    std::set<long> lifted;
    for (int i = 0; i < kFrames; ++i) {
        run.monkey.beforeFrame(*run.w.engine);
        const glm::ivec2 screen = run.w.engine->screenSize();
        for (const Input::Touch& t : run.w.engine->input().touches()) {
            EXPECT_EQ(t.position, glm::round(t.position));
            EXPECT_GE(t.position.x, 0.0f);
            EXPECT_GE(t.position.y, 0.0f);
            EXPECT_LT(t.position.x, static_cast<float>(screen.x));
            EXPECT_LT(t.position.y, static_cast<float>(screen.y));
            down.insert(t.id);
            if (t.phase == Input::Phase::Ended)
                lifted.insert(t.id);
        }
        run.w.frames(1);
    }
    ASSERT_FALSE(down.empty());
    // The last minute's fingers may still be down; the earlier ones are all lifted.
    for (int i = 0; i < 120; ++i) {
        run.monkey.beforeFrame(*run.w.engine);
        for (const Input::Touch& t : run.w.engine->input().touches())
            if (t.phase == Input::Phase::Ended)
                lifted.insert(t.id);
        run.w.frames(1);
    }
    for (long id : down)
        EXPECT_TRUE(lifted.count(id)) << "finger " << id;
}

// Pressing at random still reaches what lies behind the main page's buttons: the monkey is
// meant to press every panel of the menu, not only the first page. A mission it starts is left
// at once for the menu again.
TEST(Monkey, OpensTheMenusPanels)
{
    MonkeyOnTheMenu run(1);
    std::set<std::string> wanted {"MissionPanel", "SettingsPanel", "UpgradePanel"};
    for (int i = 0; i < 20000 && !wanted.empty(); ++i) {
        run.frame();
        if (run.w.scene().index() != 1)
            run.w.engine->loadScene(1);
        std::erase_if(wanted, [&](const std::string& panel) {
            const SceneObject* o = run.w.scene().findPath("/Menu/" + panel);
            return o && o->activeInHierarchy();
        });
    }
    EXPECT_TRUE(wanted.empty()) << "never opened: " << *wanted.begin();
}

} // namespace
