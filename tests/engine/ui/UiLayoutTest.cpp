/*
 * Checks where UiLayout puts anchored rectangles on screens of different sizes, and when LineList
 * drops its lines. The layout test builds a canvas in code and asks for rectangles directly,
 * without running a frame; the line test passes in the clock by hand.
 */
#include "TestWorld.h"

#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"

#include <gtest/gtest.h>

namespace {

TEST(UiLayout, AnchoredRectsKeepTheirShapeAcrossScreens)
{
    TestWorld w;
    SceneObject& canvas = w.scene().createObject("Canvas");
    canvas.addBehaviour<UiCanvas>().referenceHeight = 720;
    // A 200 x 100 button 20 px in from the bottom-right corner.
    SceneObject& button = w.scene().createObject("Fire", &canvas);
    auto& r = button.addBehaviour<UiRect>();
    // Both anchors sit on the bottom-right corner, so the offsets count back from there: at 1280 x
    // 720 the left edge is 1280 - 220 = 1060 and the top 720 - 120 = 600.
    r.anchorMin = r.anchorMax = {1, 1};
    r.offsetMin = {-220, -120};
    r.offsetMax = {-20, -20};
    // A full-width strip along the top, 50 px high, and a child filling it.
    SceneObject& strip = w.scene().createObject("Strip", &canvas);
    auto& s = strip.addBehaviour<UiRect>();
    s.anchorMin = {0, 0};
    s.anchorMax = {1, 0};
    s.offsetMax = {0, 50};
    // It has no UiRect of its own and so takes its parent's rectangle whole.
    SceneObject& fill = w.scene().createObject("Fill", &strip);

    struct Case {
        glm::ivec2 screen;
        Rect button;
        Rect strip;
    };
    // Offsets scale by screen height over referenceHeight: 480 / 720 is 2/3, 1440 / 720 is 2.
    // Anchors follow the real width, so the strip still spans all 800 px.
    const Case cases[] = {
        {{1280, 720}, {1060, 600, 200, 100}, {0, 0, 1280, 50}},
        {{800, 480}, {800 - 220 * 2 / 3.0f, 480 - 120 * 2 / 3.0f, 200 * 2 / 3.0f, 100 * 2 / 3.0f},
            {0, 0, 800, 50 * 2 / 3.0f}},
        {{2560, 1440}, {2120, 1200, 400, 200}, {0, 0, 2560, 100}},
    };
    for (const Case& c : cases) {
        const Rect b = UiLayout::rectOf(button, c.screen);
        EXPECT_NEAR(b.x, c.button.x, 1e-3);
        EXPECT_NEAR(b.y, c.button.y, 1e-3);
        EXPECT_NEAR(b.width, c.button.width, 1e-3);
        EXPECT_NEAR(b.height, c.button.height, 1e-3);
        // Width over height stays 2 on every screen.
        EXPECT_NEAR(b.width / b.height, 2.0f, 1e-4);
        EXPECT_EQ(UiLayout::rectOf(fill, c.screen), UiLayout::rectOf(strip, c.screen));
        EXPECT_NEAR(UiLayout::rectOf(strip, c.screen).height, c.strip.height, 1e-3);
    }
    EXPECT_EQ(UiLayout::rectOf(canvas, {800, 480}), (Rect {0, 0, 800, 480}));
}

TEST(LineList, LinesLiveForTheirLifetimeInGameTime)
{
    LineList lines;
    // Added at 10.0 with 0.5 s to live, this line is gone by 10.6. The one with no lifetime
    // survives an expire at its own time and goes at the next later one.
    lines.add({0, 0, 0}, {0, 0, 10}, 2, Color::white(), 0.5f, 10.0);
    lines.add({0, 0, 0}, {0, 0, 10}, 2, Color::white(), 0.0f, 10.0); // this frame only
    lines.expire(10.0);
    EXPECT_EQ(lines.lines().size(), 2u);
    lines.expire(10.1);
    EXPECT_EQ(lines.lines().size(), 1u);
    lines.expire(10.6);
    EXPECT_TRUE(lines.lines().empty());
}

} // namespace
