/*
 * Checks a replay's text form, and the state a replay starts a run from, without running the game.
 * A replay built in memory goes to text, through Replay::parse and back to text, and a table of
 * damaged texts must each be refused with the expected message. The last test lets startAsRecorded
 * set up a random source and a clock, then advances them side by side with references, comparing
 * draws, times and physics steps.
 */
#include "app/Replay.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <variant>

namespace {

using Kind = InputEvent::Kind;

// One of each kind of call, with values whose shortest text is long (a third, a large id) and
// a sign on each axis: a field written or read in another's place, or rounded, shows.
Replay everyKind()
{
    Replay r;
    // The largest 64-bit unsigned value: a seed read as a signed number or through a double would
    // not come back the same.
    r.seed = 18446744073709551615ull;
    r.stage = 7;
    Random drawnFrom(5);
    // A draw before the state is taken makes it one from mid-sequence, not that of a freshly
    // seeded source.
    drawnFrom.range(0, 10);
    r.random = drawnFrom.state();
    r.clock
        = GameTime::State {1.0 / 3.0, 1e9 + 0.1, 2.02, 1.0f / 60.0f, 1e-7f, 0.25f, 0.02f, true, 30};
    r.store.setInt("coins", -3);
    r.store.setFloat("lookSensitivity", 1.0f / 3.0f);
    // NaN equals nothing, itself included, so the test below asks isnan for this entry instead of
    // comparing values.
    r.store.setFloat("BreathTimer", std::numeric_limits<float>::quiet_NaN());
    const float third = 1.0f / 3.0f;
    r.frames.push_back({1.0f / 60.0f, {1280, 720},
        {{.kind = Kind::Key, .code = 4, .down = true},
            {.kind = Kind::MouseMove, .position = {third, -2.5f}, .delta = {-third, 1e-7f}},
            {.kind = Kind::MouseButton, .code = 1, .down = true, .position = {3.0f, 4.0f}},
            {.kind = Kind::Wheel, .value = -1.5f}}});
    // No events, and the same length and screen as the frame before: nothing sets this frame
    // apart, yet it must come back as a frame of its own.
    r.frames.push_back({1.0f / 60.0f, {1280, 720}, {}});
    // The length and the screen both change here, so neither can be taken from frame 0 throughout.
    // The id 9000000000 does not fit in 32 bits and -4 is below zero, so ids need a wide signed
    // type.
    r.frames.push_back({0.0231f, {800, 480},
        {{.kind = Kind::FingerDown, .id = 9000000000l, .position = {640.25f, 360.0f}},
            {.kind = Kind::FingerMove, .id = -4, .position = {third, 0.0f}},
            {.kind = Kind::FingerUp, .id = 20000, .position = {1.0f, 2.0f}},
            {.kind = Kind::PadButton, .code = 9, .down = false},
            {.kind = Kind::PadAxis, .code = 3, .value = -third}, {.kind = Kind::PadRemoved},
            {.kind = Kind::ReleaseAll}}});
    // Nothing follows this empty frame. A reader that made frames only out of events would stop at
    // three instead of four.
    r.frames.push_back({0.0231f, {800, 480}, {}});
    return r;
}

TEST(Replay, ReadsBackWhatItWrote)
{
    const Replay written = everyKind();
    std::string error;
    // The text is parsed from memory; "r.txt" is only the name that refusals begin with.
    const std::optional<Replay> read = Replay::parse(written.text(), "r.txt", error);
    ASSERT_TRUE(read) << error << "\n" << written.text();
    EXPECT_EQ(read->seed, written.seed);
    EXPECT_EQ(read->stage, written.stage);
    EXPECT_EQ(read->random, written.random);
    // The clock is optional and is dereferenced below, so the test has to stop here when it is
    // absent.
    ASSERT_TRUE(read->clock);
    EXPECT_EQ(read->clock->time, written.clock->time);
    EXPECT_EQ(read->clock->unscaledTime, written.clock->unscaledTime);
    EXPECT_EQ(read->clock->stepBacklog, written.clock->stepBacklog);
    EXPECT_EQ(read->clock->paused, written.clock->paused);
    EXPECT_EQ(read->clock->targetFrameRate, written.clock->targetFrameRate);
    ASSERT_EQ(read->frames.size(), written.frames.size());
    for (size_t i = 0; i < written.frames.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared exactly, not nearly: the text has to hold enough digits to give back the very
        // same float.
        EXPECT_EQ(read->frames[i].seconds, written.frames[i].seconds);
        EXPECT_EQ(read->frames[i].screen, written.frames[i].screen);
        EXPECT_EQ(read->frames[i].events, written.frames[i].events);
    }
    // Entries are expected in the order they were set. Sorted by key, "BreathTimer" would come
    // before "coins".
    const auto& entries = read->store.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "coins");
    EXPECT_EQ(std::get<int>(entries[0].value), -3);
    EXPECT_EQ(std::get<float>(entries[1].value), 1.0f / 3.0f);
    EXPECT_TRUE(std::isnan(std::get<float>(entries[2].value)));
    // Writing the parsed replay out again also covers what is not compared one by one above, such
    // as the remaining clock fields and the names of the last two store entries.
    EXPECT_EQ(read->text(), written.text());
}

// Each refusal names the file and the line at fault, and why.
TEST(Replay, RefusesAnotherVersionAndDamage)
{
    const std::string head = "longshot-replay 1\nseed 1\nstage 0\n";
    const std::string frame0 = "0 seconds 0.016666668\n0 screen 1280 720\n";
    struct Case {
        const char* name;
        std::string text;
        const char* refusal;
    };
    const Case cases[] = {
        {"empty", "", "r.txt:1: not a replay"},
        {"not a replay", "hello\n", "r.txt:1: not a replay"},
        {"newer version", "longshot-replay 2\nseed 1\n", "r.txt:1: replay format version 2"},
        {"older version", "longshot-replay 0\n", "r.txt:1: replay format version 0"},
        {"cut short", head + frame0 + "0 key A 1\n", "r.txt:7: the replay is cut short"},
        {"cut inside a line", head + frame0 + "0 finger-down 20", "r.txt:6: not a replay line"},
        {"unknown call", head + frame0 + "0 jump\nend 1\n", "r.txt:6: not a replay line"},
        {"unknown key", head + frame0 + "0 key Banana 1\nend 1\n", "r.txt:6:"},
        {"no such pad button", head + frame0 + "0 pad-button 10 1\nend 1\n", "r.txt:6:"},
        {"a word too many", head + frame0 + "0 wheel 1 2\nend 1\n", "r.txt:6:"},
        {"not a number", head + frame0 + "0 wheel one\nend 1\n", "r.txt:6:"},
        {"endless length", head + "0 seconds inf\n0 screen 1 1\nend 1\n", "r.txt:4:"},
        {"frames out of order", head + frame0 + "3 wheel 1\n2 wheel 1\nend 4\n", "r.txt:7:"},
        {"frame 0 unsized", head + "2 seconds 0.01\nend 3\n", "r.txt:4: frame 0 has no length"},
        {"no stage", "longshot-replay 1\nseed 1\n" + frame0 + "end 1\n", "r.txt:3:"},
        {"a stage not in the game", "longshot-replay 1\nseed 1\nstage 20\n",
            "r.txt:3: stage 20 is not one of the game's 0-19"},
        {"a negative stage", "longshot-replay 1\nseed 1\nstage -1\n", "r.txt:3: stage -1"},
        {"end before a frame", head + frame0 + "4 wheel 1\nend 2\n", "r.txt:7:"},
        {"line after the end", head + frame0 + "end 1\n0 wheel 1\n", "r.txt:7: a line after"},
        {"store after frames", head + frame0 + "int coins 5\nend 1\n", "r.txt:6:"},
        {"a random state cut short", head + "random 1 2 3\n" + frame0 + "end 1\n",
            "r.txt:4: not a random source's state"},
        {"a random state with more", head + "random " + Random(2).state() + " 9\n",
            "r.txt:4: not a random source's state"},
        {"a clock a field short", head + "clock 1 1 1 0 0 1 0.02 0\n",
            "r.txt:4: not a replay line"},
        {"a clock not finite", head + "clock 1 nan 1 0 0 1 0.02 0 60\n",
            "r.txt:4: not a replay line"},
        {"a random state after frames", head + frame0 + "random " + Random(2).state() + "\n",
            "r.txt:6: not a random source's state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Replay::parse(c.text, "r.txt", error));
        // True only when the error starts with the refusal, so a row that gives just "r.txt:6:"
        // pins the line but leaves the reason open. An empty error fails too.
        EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
    }
}

// A run that began mid-session draws on from the recorded state and runs its clocks on from where
// they stood, whatever the seed; one without them (as every replay from before they were kept)
// has the source fresh from its seed and the clocks at zero.
TEST(Replay, StartsTheRandomSourceAndTheClocksWhereTheRunBegan)
{
    Random session(3);
    for (int i = 0; i < 1000; ++i)
        session.range(0, 100);
    GameTime sessionClock;
    sessionClock.setTimeScale(0.5f);
    // At half speed, 95 frames of a 60th of a second make about 0.79 seconds of scaled time
    // against 1.58 unscaled, so mixing up the two clocks would show.
    for (int i = 0; i < 95; ++i) {
        sessionClock.beginFrame(1.0f / 60.0f);
        // Takes steps until none is due, which leaves in the clock only the backlog, the time
        // short of a whole step.
        while (sessionClock.takePhysicsStep()) { }
    }
    Replay midSession;
    midSession.random = session.state();
    midSession.clock = sessionClock.state();
    const Replay fromTheSeed;
    struct Case {
        const char* name;
        const Replay& replay;
        Random expected;
        GameTime expectedClock;
    };
    // Random(4) has the seed of the source made in the loop, so the second case expects that
    // source to draw as if untouched, while the first expects its state to be replaced.
    const Case cases[] = {{"mid-session", midSession, session, sessionClock},
        {"from the seed", fromTheSeed, Random(4), GameTime()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random source(4);
        GameTime clock;
        c.replay.startAsRecorded(source, clock);
        // Drawing and advancing change these objects and the table is const, so each case works on
        // copies.
        Random expected = c.expected;
        GameTime expectedClock = c.expectedClock;
        // The physics steps fall on the same frames.
        for (int i = 0; i < 7; ++i) {
            // The range is wide so that two sources in different states are very unlikely to agree
            // by chance.
            EXPECT_EQ(source.range(0, 1 << 30), expected.range(0, 1 << 30));
            clock.beginFrame(1.0f / 60.0f);
            expectedClock.beginFrame(1.0f / 60.0f);
            // Whether a step falls due depends on the backlog carried in, so a lost backlog shows
            // as a step on the wrong frame even where the times agree.
            EXPECT_EQ(clock.takePhysicsStep(), expectedClock.takePhysicsStep()) << i;
            EXPECT_EQ(clock.time(), expectedClock.time());
            EXPECT_EQ(clock.fixedTime(), expectedClock.fixedTime());
        }
    }
}

} // namespace
