/*
 * Checks how a kill becomes points, a best distance and a short-lived label, and how kills are
 * counted for each engine. The label tests build a small world with one ScoreManager, call
 * AddScore, run frames and read back what the last overlay pass drew: the score, the best distance
 * and, after a kill, the last kill, in that order. A frame must run between a kill or a new screen
 * size and the check, or the labels are still the old ones. The world is advanced in real time,
 * while the last kill's label counts game time.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/PrisonerkillCounter.h"
#include "core/ScoreManager.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

// A world whose scene holds one ScoreManager. The constructor already runs a frame, so the labels
// can be read before the first kill.
struct Overlayed {
    Overlayed()
    {
        scores = &world.scene().createObject("Score").addBehaviour<ScoreManager>();
        world.frames(1);
    }
    // The labels of the last frame's overlay pass.
    const std::vector<Overlay::Label>& labels() const { return world.engine->overlay().labels(); }
    // The score and the best distance are drawn without a kill too, so it is the third label that
    // tells.
    bool lastKillShown() const { return labels().size() == 3; }

    TestWorld world;
    ScoreManager* scores = nullptr;
};

// The points are what this kill alone adds, without the total it is added to.
struct ScoreCase {
    int score;
    float distance;
    int points;
};

TEST(ScoreManager, ScoresAKillByItsDistance)
{
    // The rows all fit score × (1 + whole tens of metres) × distance multiplier. 50 at 600 m gives
    // 50 × 61 × 2 = 6100, and 10 at 1500.5 m gives 10 × 151 × 10 = 15100. At 9.99 m there is no
    // whole ten yet, so the plain 10 stays.
    const ScoreCase cases[] = {
        {10, 120.0f, 130},
        {50, 600.0f, 6100},
        {10, 0.0f, 10},
        {10, 9.99f, 10},
        // Each bound takes the lower multiplier.
        {10, 500.0f, 510},
        {10, 1000.0f, 2020},
        {10, 1500.0f, 7550},
        {10, 1500.5f, 15100},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " at " + std::to_string(c.distance));
        Overlayed o;
        // Starting from a total other than zero shows that AddScore adds to it and does not
        // replace it.
        o.scores->Score = 1000;

        o.scores->AddScore(c.score, c.distance);
        o.world.frames(1);

        EXPECT_EQ(o.scores->Score, 1000 + c.points);
        ASSERT_TRUE(o.lastKillShown());
        // The points follow the plus sign. If there were none, find would give npos, npos + 1
        // wraps to 0, and the whole text would be compared and fail.
        const std::string& text = o.labels()[2].text;
        EXPECT_EQ(text.substr(text.find('+') + 1), std::to_string(c.points));
    }
}

TEST(ScoreManager, DistanceMultiplierBounds)
{
    const std::pair<float, int> cases[] = {{0.0f, 1}, {500.0f, 1}, {500.01f, 2}, {1000.0f, 2},
        {1000.01f, 5}, {1500.0f, 5}, {1500.01f, 10}, {5000.0f, 10}};
    for (const auto& [distance, m] : cases)
        EXPECT_EQ(ScoreManager::distanceMultiplier(distance), m) << distance;
}

TEST(ScoreManager, KeepsTheLongestKillDistance)
{
    Overlayed o;
    // The rows share one ScoreManager, so their order matters: 200 m comes after 600 m and must
    // leave the best at 600.
    const std::pair<float, float> killThenBest[]
        = {{600.0f, 600.0f}, {200.0f, 600.0f}, {700.5f, 700.5f}};
    for (const auto& [distance, best] : killThenBest) {
        o.scores->AddScore(10, distance);
        EXPECT_FLOAT_EQ(o.scores->BestDistance, best) << distance;
    }
}

// Black is expected of every label passed in, so the colour is no parameter. The trace names the
// label, as a failed check would otherwise point only into this helper.
void expectLabel(const Overlay::Label& l, const Rect& rect, const std::string& text, int fontSize,
    Overlay::Align align, const std::string& skin)
{
    SCOPED_TRACE(text);
    EXPECT_EQ(l.rect, rect);
    EXPECT_EQ(l.text, text);
    EXPECT_EQ(l.style.fontSize, fontSize);
    EXPECT_EQ(l.style.color, Color::black());
    EXPECT_EQ(l.style.align, align);
    EXPECT_EQ(l.style.skin, skin);
}

TEST(ScoreManager, DrawsTheScoreTheBestDistanceAndTheLastKill)
{
    Overlayed o;
    // At 720 pixels high the scale is 1, so the rectangles and font sizes below are the unscaled
    // ones.
    o.world.engine->setScreenSize({1280, 720});
    o.scores->skin = "hud";

    o.world.frames(1);
    ASSERT_EQ(o.labels().size(), 2u);
    expectLabel(o.labels()[0], {20, 20, 300, 40}, "SCORE 0", 35, Overlay::Align::MiddleLeft, "hud");
    expectLabel(
        o.labels()[1], {20, 60, 300, 40}, "BEST 0 M.", 20, Overlay::Align::MiddleLeft, "hud");

    // The fraction of a metre is cut off, not rounded: 120.7 m reads 120 in both labels. The
    // points are 10 × (1 + 12) = 130.
    o.scores->AddScore(10, 120.7f);
    o.world.frames(1);
    ASSERT_EQ(o.labels().size(), 3u);
    expectLabel(
        o.labels()[0], {20, 20, 300, 40}, "SCORE 130", 35, Overlay::Align::MiddleLeft, "hud");
    expectLabel(
        o.labels()[1], {20, 60, 300, 40}, "BEST 120 M.", 20, Overlay::Align::MiddleLeft, "hud");
    expectLabel(o.labels()[2], {280, 430, 300, 100}, "120 M.\n+130", 35,
        Overlay::Align::MiddleCenter, "hud");
}

// The score and the best distance grow and shrink with the HUD's canvases, which are written for
// 720 pixels high; on a small screen the pair moves in to the safe area but keeps its shape.
TEST(ScoreManager, TheScoreLabelsScaleWithTheScreenHeight)
{
    struct Case {
        glm::ivec2 screen;
        Rect score, best;
        int scoreFont, bestFont;
    };
    // Sizes go with height / 720. At 1080 the factor is 1.5, and the font of 35 becomes 52.5,
    // rounded to 53. At 480 it is 2/3, which would put the corner at 13.3; it is held at 16
    // instead, and the second label still starts one scaled height, 26.7, below the first.
    const Case cases[] = {
        {{1280, 720}, {20, 20, 300, 40}, {20, 60, 300, 40}, 35, 20},
        {{2560, 1440}, {40, 40, 600, 80}, {40, 120, 600, 80}, 70, 40},
        {{2340, 1080}, {30, 30, 450, 60}, {30, 90, 450, 60}, 53, 30},
        {{800, 480}, {16, 16, 200, 80.0f / 3}, {16, 16 + 80.0f / 3, 200, 80.0f / 3}, 23, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        Overlayed o;
        o.world.engine->setScreenSize(c.screen);
        o.world.frames(1);
        ASSERT_EQ(o.labels().size(), 2u);
        for (const auto& [label, rect, font] : {std::tuple {o.labels()[0], c.score, c.scoreFont},
                 std::tuple {o.labels()[1], c.best, c.bestFont}}) {
            SCOPED_TRACE(label.text);
            EXPECT_NEAR(label.rect.x, rect.x, 1e-3f);
            EXPECT_NEAR(label.rect.y, rect.y, 1e-3f);
            EXPECT_NEAR(label.rect.width, rect.width, 1e-3f);
            EXPECT_NEAR(label.rect.height, rect.height, 1e-3f);
            EXPECT_EQ(label.style.fontSize, font);
        }
    }
}

// The last kill must not cover the aim point and the next target near it, nor leave the screen,
// on the smallest and the largest screens the game runs on.
TEST(ScoreManager, TheLastKillShowsBesideTheCrosshairAndOnTheScreen)
{
    // The crosshair and the hit marker over it, 64 pixels a side, and a margin round them.
    constexpr float kAimClear = 40.0f;
    struct Screen {
        int width, height;
    };
    for (const Screen s : {Screen {800, 480}, Screen {1024, 768}, Screen {1280, 720},
             Screen {1920, 1080}, Screen {2560, 1440}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Overlayed o;
        o.world.engine->setScreenSize({s.width, s.height});
        o.scores->AddScore(10, 338.0f);
        o.world.frames(1);
        ASSERT_TRUE(o.lastKillShown());
        const Rect r = o.labels()[2].rect;
        EXPECT_GE(r.x, 0.0f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.x + r.width, static_cast<float>(s.width));
        EXPECT_LE(r.y + r.height, static_cast<float>(s.height));
        const float cx = static_cast<float>(s.width) / 2, cy = static_cast<float>(s.height) / 2;
        // Being clear on one side is enough. At 1280x720 the label spans x from 280 to 580, and
        // 580 is left of 640 - 40 = 600.
        const bool clearOfAim = r.x >= cx + kAimClear || r.x + r.width <= cx - kAimClear
            || r.y >= cy + kAimClear || r.y + r.height <= cy - kAimClear;
        EXPECT_TRUE(clearOfAim) << r.x << "," << r.y;
    }
}

TEST(ScoreManager, TheLastKillShowsForThreeSecondsOfGameTimeFromTheLatestKill)
{
    Overlayed o;
    o.scores->AddScore(10, 120.0f);
    o.world.seconds(2.9f);
    EXPECT_TRUE(o.lastKillShown());
    o.world.seconds(0.2f);
    EXPECT_FALSE(o.lastKillShown());

    // Kills at 0 s and 2 s, read at 4 s: the first kill's 3 s are over, but the second is only 2 s
    // old. Its label ends at 5 s, so at 5.1 s nothing is left.
    o.scores->AddScore(10, 80.0f);
    o.world.seconds(2.0f);
    o.scores->AddScore(10, 90.0f);
    o.world.seconds(2.0f);
    EXPECT_TRUE(o.lastKillShown()) << "the second kill started the 3 s again";
    EXPECT_EQ(o.labels()[2].text, "90 M.\n+100");
    o.world.seconds(1.1f);
    EXPECT_FALSE(o.lastKillShown());
}

TEST(ScoreManager, TheLabelWaitsForGameTimeInSlowMotion)
{
    Overlayed o;
    o.world.engine->time().setTimeScale(0.1f);
    o.scores->AddScore(10, 120.0f);
    o.world.seconds(20.0f);
    EXPECT_TRUE(o.lastKillShown()) << "20 s of real time are 2 s of game time";
    // 31 s of real time in all, which is 3.1 s of game time and just past the label's 3 s.
    o.world.seconds(11.0f);
    EXPECT_FALSE(o.lastKillShown());
}

TEST(PrisonerkillCounter, CountsAcrossMissionsOfOneEngineOnly)
{
    TestWorld world;
    // This reference is used again after the scene load below, so the counter has to live as long
    // as the engine, not the scene.
    PrisonerkillCounter& shared = PrisonerkillCounter::SharedInstance(*world.engine);
    EXPECT_EQ(shared.killCount(), 0);
    shared.kill();
    shared.kill();
    world.loadText(R"({"objects": []})");
    PrisonerkillCounter::SharedInstance(*world.engine).kill();
    EXPECT_EQ(shared.killCount(), 3) << "a scene load keeps the count";

    // Both worlds are alive at once, so a count kept for the whole process would read 3 here.
    TestWorld other;
    PrisonerkillCounter& otherShared = PrisonerkillCounter::SharedInstance(*other.engine);
    EXPECT_EQ(otherShared.killCount(), 0) << "another session counts from nothing";
    otherShared.kill();
    EXPECT_EQ(shared.killCount(), 3);
}

} // namespace
