#include "core/SaveKeys.h"

#include "StoredExtremes.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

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

// Every key read over each extreme gives a value within the key's range, and a bad value is
// reported once however often it is read.
TEST(SaveKeys, EveryKeyReadsWithinItsRangeAndSaysSoOnce)
{
    for (const StoredExtreme& extreme : kStoredExtremes) {
        if (extreme.cell == StoredExtreme::Cell::Text)
            continue;
        SCOPED_TRACE(extreme.name);
        Log log;
        log.setEcho(false);
        KeyValueStore store(":memory:", &log);
        storeEverywhere(store, extreme);
        std::vector<std::string> names;
        size_t linesAfterFirstRead = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const SaveKeys::IntKey& key : everyIntKey(names)) {
                const int got = SaveKeys::read(store, key);
                EXPECT_TRUE(got >= key.min && got <= key.max) << key.name << "=" << got;
            }
            for (const SaveKeys::FloatKey& key : SaveKeys::kFloatKeys) {
                const float got = SaveKeys::read(store, key);
                EXPECT_TRUE(got >= key.min && got <= key.max) << key.name << "=" << got;
            }
            if (pass == 0)
                linesAfterFirstRead = log.lines().size();
        }
        EXPECT_EQ(log.lines().size(), linesAfterFirstRead);
        EXPECT_LE(linesAfterFirstRead,
            names.size() + std::size(SaveKeys::kIntKeys) + std::size(SaveKeys::kFloatKeys));
    }
}

// What a reward, a refill or a count adds stops at the key's range.
TEST(SaveKeys, SumsStopAtTheKeysRange)
{
    constexpr int kMost = std::numeric_limits<int>::max();
    struct Case {
        SaveKeys::IntKey key;
        int value;
        int amount;
        int sum;
    };
    const Case cases[] = {
        {SaveKeys::kCoins, 100, 500, 600},
        {SaveKeys::kCoins, SaveKeys::kMostCoins - 100, 500, SaveKeys::kMostCoins},
        {SaveKeys::kCoins, kMost, kMost, SaveKeys::kMostCoins},
        {SaveKeys::kLives, -10, SaveKeys::kLivesPerRefill, 0},
        {SaveKeys::kCurrentStage, SaveKeys::kLastStage, 1, SaveKeys::kLastStage},
        {SaveKeys::kGameOpenCounter, SaveKeys::kMostCounted, 1, SaveKeys::kMostCounted},
        {SaveKeys::kRemindRating, 5, kMost, SaveKeys::kMostCounted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveKeys::addWithin(c.key, c.value, c.amount), c.sum)
            << c.key.name << " " << c.value << " + " << c.amount;
    EXPECT_EQ(SaveKeys::addWithin(SaveKeys::kBreathTimer, SaveKeys::kBreathTimer.max, 5.0f),
        SaveKeys::kBreathTimer.max);
}

} // namespace
