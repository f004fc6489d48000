/*
 * Checks a train behaviour that covers a set distance in a set time, then stops or, when told to
 * repeat, pauses and starts again from where it began. A Line builds the train and, on request, a
 * tagged horn; the tests advance game time and read the train's position, its timer and whether
 * the horn is playing.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "engine/audio/AudioEmitter.h"
#include "vehicles/TrainScript.h"

#include <algorithm>
#include <vector>

namespace {

// A train at the origin heading +Z, with or without its horn in the scene.
struct Line {
    explicit Line(bool withHorn = true)
    {
        Scene& scene = world.scene();
        if (withHorn) {
            SceneObject& hornObject = scene.createObject("Horn");
            hornObject.setTag(TrainScript::kHornTag);
            horn = &hornObject.addBehaviour<AudioEmitter>();
            horn->clip = SoundClip {"train horn"};
        }
        // Nothing passes the horn to the train; the behaviour is left to find it by its tag, or to
        // run without one.
        train = &scene.createObject("Train").addBehaviour<TrainScript>();
    }

    float along() const { return train->object().position().z; }

    TestWorld world;
    AudioEmitter* horn = nullptr;
    TrainScript* train = nullptr;
};

TEST(TrainScript, RunsItsDistanceInItsTimeAndStops)
{
    struct Case {
        const char* what;
        bool repeats;
        bool withHorn;
        float seconds;
        float along;
    };
    // The default run is 100 units in 10 s and the default pause 5 s, so at 14.9 s a repeating
    // train has not yet jumped back.
    const Case cases[] = {
        {"10 units a second", false, true, 1.0f, 10.0f},
        {"half way at half time", false, true, 5.0f, 50.0f},
        {"at the end of its run", false, true, 10.0f, 100.0f},
        {"and stays there", false, true, 30.0f, 100.0f},
        {"a repeating train waits out its pause at the end", true, true, 14.9f, 100.0f},
        {"a silent train runs all the same", false, false, 10.0f, 100.0f},
    };
    for (const Case& c : cases) {
        Line line(c.withHorn);
        line.train->isReInitialize = c.repeats;
        line.world.seconds(c.seconds);
        EXPECT_NEAR(line.along(), c.along, 1e-3f) << c.what;
        EXPECT_EQ(line.train->object().position().x, 0.0f) << c.what;
    }
}

// A run that ends in the middle of a frame: without the last step cut short, every cycle would
// carry the train up to a frame's step further.
TEST(TrainScript, ARepeatingTrainJumpsBackToItsStartWithoutCreeping)
{
    Line line;
    line.train->isReInitialize = true;
    line.train->timeToArive = 10.005f;
    std::vector<float> restarts;
    float farthest = 0.0f;
    while (restarts.size() < 5 && line.world.engine->time().time() < 100.0) {
        // A fall in z from one frame to the next marks the jump back. Five cycles of about 15 s
        // end near 75 s, inside the limit of 100.
        const float before = line.along();
        line.world.frames(1);
        if (line.along() < before)
            restarts.push_back(line.along());
        farthest = std::max(farthest, line.along());
    }
    ASSERT_EQ(restarts.size(), 5u);
    for (float start : restarts)
        EXPECT_NEAR(start, 0.0f, 1e-3f);
    // 10.005 s is 600.3 frames, so an uncut last step would overshoot by 0.7 of a frame, about
    // 0.12 units, far beyond this tolerance.
    EXPECT_NEAR(farthest, 100.0f, 1e-3f);
}

TEST(TrainScript, SoundsTheHornAtTheStartOfEveryRun)
{
    Line line;
    line.train->isReInitialize = true;
    line.world.frames(1);
    EXPECT_TRUE(line.horn->isPlaying()) << "the first run";
    line.world.seconds(8.0f);
    EXPECT_FALSE(line.horn->isPlaying()) << "the horn is a short blast";
    while (line.along() > 1.0f)
        line.world.frames(1);
    EXPECT_NEAR(line.world.engine->time().time(), 15.0, 0.05) << "run and pause";
    EXPECT_TRUE(line.horn->isPlaying()) << "the second run";
}

TEST(TrainScript, StandsStillWhileTheGameIsPaused)
{
    Line line;
    line.world.seconds(2.0f);
    line.world.engine->time().setTimeScale(0.0f);
    line.world.seconds(5.0f);
    EXPECT_NEAR(line.along(), 20.0f, 1e-3f);
    // Would be near 7 if the paused seconds counted.
    EXPECT_NEAR(line.train->timer, 2.0f, 1e-3f);
}

} // namespace
