#include "engine/core/Random.h"

#include <gtest/gtest.h>
#include <set>

TEST(Random, SeededRunsRepeatAndRangesKeepTheirBounds)
{
    Random a(42), b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int n = a.range(2, 5);
        EXPECT_EQ(n, b.range(2, 5));
        seen.insert(n);
        const float f = a.range(-1.0f, 1.0f);
        EXPECT_EQ(f, b.range(-1.0f, 1.0f));
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    // The integer upper bound is never drawn.
    EXPECT_EQ(seen, (std::set<int> {2, 3, 4}));
    EXPECT_EQ(a.range(3, 3), 3);
    EXPECT_EQ(a.range(5, 1), 5);
}
