#include "engine/core/GameTime.h"

#include <gtest/gtest.h>
#include <optional>

TEST(GameTime, APauseStopsTimeAndTheResumeRunsAtTheScaleSetLast)
{
    struct Case {
        const char* what;
        float before;
        // Set while paused, as slow motion starting or ending under the pause panel does.
        std::optional<float> duringThePause;
        float afterThePause;
    };
    const Case cases[] = {
        {"normal play", 1.0f, std::nullopt, 1.0f},
        {"slow motion", 0.1f, std::nullopt, 0.1f},
        {"slow motion that starts during the pause", 1.0f, 0.1f, 0.1f},
        {"slow motion that ends during the pause", 0.1f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameTime time;
        time.setTimeScale(c.before);
        time.setPaused(true);
        if (c.duringThePause)
            time.setTimeScale(*c.duringThePause);

        time.beginFrame(0.25f);
        EXPECT_TRUE(time.paused());
        EXPECT_EQ(time.timeScale(), 0.0f);
        EXPECT_EQ(time.deltaTime(), 0.0f);
        EXPECT_EQ(time.time(), 0.0);
        EXPECT_EQ(time.unscaledTime(), 0.25) << "real time runs on";
        EXPECT_FALSE(time.takePhysicsStep());

        time.setPaused(false);
        time.beginFrame(0.25f);
        EXPECT_EQ(time.timeScale(), c.afterThePause);
        EXPECT_FLOAT_EQ(time.deltaTime(), 0.25f * c.afterThePause);
    }
}
