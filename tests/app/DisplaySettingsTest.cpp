/*
 * Checks how stored display settings become window changes and frame lengths, each case on a fresh
 * in-memory store. Full-screen steps share one StoredFullScreen, so each depends on the state left
 * by those before it.
 */
#include "app/DisplaySettings.h"

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

struct Store {
    Store() { log.setEcho(false); }
    // Declared before the store, which takes its address, so the log is built first and destroyed
    // last.
    Log log;
    KeyValueStore store {":memory:", &log};
};

// The window is told only when the stored setting changes: a damaged value counts as off.
TEST(StoredFullScreen, TellsTheWindowOnlyWhenTheStoredSettingChanges)
{
    struct Step {
        std::optional<int> stored;
        // Empty means no change is reported, whereas false reports a switch to off.
        std::optional<bool> told;
    };
    struct Case {
        const char* what;
        std::optional<int> atStart;
        bool full;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"never stored", std::nullopt, false, {{std::nullopt, std::nullopt}, {1, true}}},
        {"stored on", 1, true, {{1, std::nullopt}, {0, false}, {0, std::nullopt}, {1, true}}},
        {"damaged", 7, false, {{7, std::nullopt}, {1, true}, {3, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        if (c.atStart)
            s.store.setInt("fullScreen", *c.atStart);
        // Built after the starting write, since atStart() must reflect that value.
        StoredFullScreen fullScreen(s.store);
        EXPECT_EQ(fullScreen.atStart(), c.full);
        for (const Step& step : c.steps) {
            if (step.stored)
                s.store.setInt("fullScreen", *step.stored);
            EXPECT_EQ(fullScreen.changed(s.store), step.told);
        }
    }
}

TEST(FrameSeconds, HoldsAFrameOfTheLowerOfTheTargetRateAndTheStoredCap)
{
    struct Case {
        std::optional<int> cap;
        int target;
        double seconds;
    };
    // With a target of 60, caps of 45 and -5 change nothing and give 1/60, while 0 gives zero
    // seconds.
    const Case cases[] = {
        {std::nullopt, 60, 1.0 / 60},
        {30, 60, 1.0 / 30},
        {60, 60, 1.0 / 60},
        {60, 30, 1.0 / 30},
        {0, 60, 0.0},
        {45, 60, 1.0 / 60},
        {-5, 60, 1.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap.value_or(-1) << " target " << c.target);
        Store s;
        if (c.cap)
            s.store.setInt("frameRateCap", *c.cap);
        EXPECT_DOUBLE_EQ(frameSeconds(s.store, c.target), c.seconds);
    }
}

} // namespace
