#include "core/SaveKeys.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A stored setting outside its range, or not a number, comes from an old or damaged store: it
// is read as the nearest value in range, or the default, never as it is.
TEST(SaveKeys, RangedSettingsReadWithinTheirRange)
{
    struct Case {
        float stored;
        float renderScale;
        float lookSensitivity;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f},
        {0.1f, 0.25f, 0.25f},
        {2.0f, 1.0f, 2.0f},
        {9.0f, 1.0f, 4.0f},
        {-1.0f, 0.25f, 0.25f},
        {nan, SaveKeys::kRenderScale.defaultValue, SaveKeys::kLookSensitivity.defaultValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Log log;
        log.setEcho(false);
        KeyValueStore store(":memory:", &log);
        SaveKeys::write(store, SaveKeys::kRenderScale, c.stored);
        SaveKeys::write(store, SaveKeys::kLookSensitivity, c.stored);
        EXPECT_EQ(SaveKeys::readRenderScale(store), c.renderScale);
        EXPECT_EQ(SaveKeys::readLookSensitivity(store), c.lookSensitivity);
    }
    Log log;
    log.setEcho(false);
    KeyValueStore empty(":memory:", &log);
    EXPECT_EQ(SaveKeys::readRenderScale(empty), SaveKeys::kRenderScale.defaultValue);
}

} // namespace
