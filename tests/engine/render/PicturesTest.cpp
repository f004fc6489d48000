#include "engine/render/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel at(const Picture& p, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}

std::vector<std::string> gameNames()
{
    std::vector<std::string> names {"white", "panel", "crosshair", "hit_marker", "scope", "button",
        "button_fire", "button_breath", "breath_gauge", "button_pause", "button_vision",
        "button_reload", "button_next_rifle", "pad", "title", "sound_on", "sound_off", "fx_on",
        "fx_off", "button_amber", "coin", "rifle_bolt", "rifle_semi", "rifle_heavy", "star_on",
        "star_off", "promo_arctic"};
    for (int i = 0; i < 20; ++i)
        names.push_back("stage" + std::to_string(i));
    return names;
}

bool anyVisible(const Picture& p)
{
    for (size_t i = 3; i < p.rgba.size(); i += 4)
        if (p.rgba[i] > 0)
            return true;
    return false;
}

TEST(Pictures, EveryGameNameMakesAModestVisiblePicture)
{
    for (const std::string& name : gameNames()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Pictures::known(name));
        const Picture p = Pictures::make(name);
        EXPECT_GE(p.width, 64);
        EXPECT_LE(p.width, 512);
        EXPECT_GE(p.height, 64);
        EXPECT_LE(p.height, 512);
        ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * p.height * 4);
        EXPECT_TRUE(anyVisible(p));
    }
}

TEST(Pictures, ScopeIsClearInTheMiddleAndBlackAround)
{
    const Picture p = Pictures::make("scope");
    ASSERT_EQ(p.width, p.height);
    const int c = p.width / 2, last = p.width - 1;
    EXPECT_EQ(at(p, c, c).a, 0);
    // Between the cross hairs, halfway out: still the clear lens.
    EXPECT_EQ(at(p, c + p.width / 8, c + p.width / 8).a, 0);
    for (const auto& [x, y] :
        std::array<std::array<int, 2>, 4> {{{0, 0}, {last, 0}, {0, last}, {last, last}}}) {
        const Pixel px = at(p, x, y);
        EXPECT_EQ(px.a, 255);
        EXPECT_EQ(px.r + px.g + px.b, 0);
    }
    // The reticle crosses the lens: dark lines on both axes between the centre and the rim.
    EXPECT_GT(at(p, c, c - p.width / 4).a, 128);
    EXPECT_GT(at(p, c + p.width / 4, c).a, 128);
}

TEST(Pictures, CrosshairHasAGapInTheMiddleAndArmsAround)
{
    const Picture p = Pictures::make("crosshair");
    const int c = p.width / 2;
    for (const auto& [dx, dy] :
        std::array<std::array<int, 2>, 5> {{{0, 0}, {1, 0}, {0, 1}, {-2, 0}, {0, -2}}})
        EXPECT_EQ(at(p, c + dx, c + dy).a, 0) << dx << "," << dy;
    for (const auto& [dx, dy] :
        std::array<std::array<int, 2>, 4> {{{12, 0}, {-12, 0}, {0, 12}, {0, -12}}})
        EXPECT_GT(at(p, c + dx, c + dy).a, 200) << dx << "," << dy;
    // Away from the arms nothing is drawn.
    EXPECT_EQ(at(p, c + 12, c + 12).a, 0);
}

// The marker is drawn over the crosshair at the same size: it must leave the aim point and the
// crosshair's arms clear, and be white where it is drawn, so that its tint is its colour.
TEST(Pictures, HitMarkerLeavesTheCrosshairClearAndTakesItsTint)
{
    const Picture marker = Pictures::make("hit_marker");
    const Picture crosshair = Pictures::make("crosshair");
    ASSERT_EQ(marker.width, crosshair.width);
    ASSERT_EQ(marker.height, crosshair.height);
    for (int y = 0; y < marker.height; ++y)
        for (int x = 0; x < marker.width; ++x)
            if (at(crosshair, x, y).a > 0) {
                ASSERT_EQ(at(marker, x, y).a, 0) << x << "," << y;
            }
    const int c = marker.width / 2;
    EXPECT_EQ(at(marker, c, c).a, 0);
    for (const auto& [dx, dy] :
        std::array<std::array<int, 2>, 4> {{{14, 14}, {-15, 14}, {14, -15}, {-15, -15}}}) {
        const Pixel px = at(marker, c + dx, c + dy);
        EXPECT_GT(px.a, 200) << dx << "," << dy;
        EXPECT_GT(std::min({px.r, px.g, px.b}), 200) << dx << "," << dy;
    }
}

TEST(Pictures, StagesDifferFromEachOther)
{
    // The target's chest, where its clothes show.
    std::vector<std::array<int, 3>> chests;
    for (int i = 0; i < 20; ++i) {
        const Picture p = Pictures::make("stage" + std::to_string(i));
        const Pixel px = at(p, p.width / 2, p.height * 9 / 16);
        chests.push_back({px.r, px.g, px.b});
    }
    for (size_t i = 0; i < chests.size(); ++i)
        for (size_t j = i + 1; j < chests.size(); ++j)
            EXPECT_NE(chests[i], chests[j]) << "stage" << i << " and stage" << j;
}

// Stage 2's courier is known by his briefcase too: it hangs by his hand, where every other
// stage shows the street behind the figure.
TEST(Pictures, OnlyTheCourierCarriesABriefcase)
{
    const Pixel leather {92, 51, 23, 255};
    for (int i = 0; i < 20; ++i) {
        const Pixel px = at(Pictures::make("stage" + std::to_string(i)), 64, 214);
        const bool brown = std::abs(px.r - leather.r) < 8 && std::abs(px.g - leather.g) < 8
            && std::abs(px.b - leather.b) < 8;
        EXPECT_EQ(brown, i == 2) << "stage" << i;
    }
}

bool anyVisibleIn(const Picture& p, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (at(p, x, y).a > 0)
                return true;
    return false;
}

// The shop shows one rifle at a time: each must look like itself, and the heavy one alone
// stands on a bipod under its barrel.
TEST(Pictures, TheRiflesOfTheShopCanBeToldApart)
{
    const char* names[] = {"rifle_bolt", "rifle_semi", "rifle_heavy"};
    std::vector<Picture> rifles;
    for (const char* name : names)
        rifles.push_back(Pictures::make(name));
    for (size_t i = 0; i < rifles.size(); ++i)
        for (size_t j = i + 1; j < rifles.size(); ++j)
            EXPECT_NE(rifles[i].rgba, rifles[j].rgba) << names[i] << " and " << names[j];
    for (size_t i = 0; i < rifles.size(); ++i) {
        const Picture& p = rifles[i];
        const bool bipod = anyVisibleIn(
            p, p.width * 2 / 3, p.height * 4 / 5, p.width * 9 / 10, p.height * 19 / 20);
        EXPECT_EQ(bipod, std::string(names[i]) == "rifle_heavy") << names[i];
    }
}

// The rating prompt's stars: a chosen one is gold, the others dark with a light rim, so that the
// choice reads without colour too; each points up and leaves its corners clear.
TEST(Pictures, RatingStarsShowTheChoiceByTheirFill)
{
    const Picture on = Pictures::make("star_on");
    const Picture off = Pictures::make("star_off");
    ASSERT_EQ(on.width, off.width);
    const int c = on.width / 2;
    const Pixel gold = at(on, c, c);
    EXPECT_GT(gold.r, 200);
    EXPECT_GT(gold.g, 150);
    EXPECT_LT(gold.b, 100);
    const Pixel dark = at(off, c, c);
    EXPECT_LT(dark.r + dark.g + dark.b, 3 * 80);
    for (const Picture* star : {&on, &off}) {
        EXPECT_GT(at(*star, c, on.height / 8).a, 128) << "the top point";
        EXPECT_EQ(at(*star, 2, 2).a, 0);
        EXPECT_EQ(at(*star, on.width - 3, 2).a, 0);
        EXPECT_EQ(at(*star, c, on.height - 3).a, 0) << "between the two lower points";
    }
}

// At every size the desktop asks for: a rounded tile (clear corners), opaque sky, the scope's
// red dot in its centre and its thin hair still dark against the sky at the smallest size.
TEST(Pictures, TheAppIconIsTheScopeOnAnOpaqueTileAtEverySize)
{
    for (const int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        const Picture p = Pictures::appIcon(size);
        ASSERT_EQ(p.width, size);
        ASSERT_EQ(p.height, size);
        ASSERT_EQ(p.rgba.size(), static_cast<size_t>(size) * size * 4);
        auto unit = [&](float u) { return static_cast<int>(u * size / 256); };
        EXPECT_EQ(at(p, 0, 0).a, 0);
        EXPECT_EQ(at(p, size - 1, size - 1).a, 0);
        EXPECT_EQ(at(p, unit(20), unit(40)).a, 255);
        const Pixel dot = at(p, unit(128), unit(108));
        EXPECT_GT(dot.r, 180);
        EXPECT_LT(dot.g, 90);
        const Pixel hair = at(p, unit(128 + 24), unit(108));
        const Pixel lens = at(p, unit(128 + 24), unit(108 + 24));
        EXPECT_LT(hair.r + hair.g + hair.b, lens.r + lens.g + lens.b - 60);
    }
}

TEST(Pictures, UnknownNamesGetAMagentaChecker)
{
    for (const std::string name : {"", "nope", "stage20", "stage-1", "stage01", "Scope", "stage"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Pictures::known(name));
        const Picture p = Pictures::make(name);
        ASSERT_GT(p.width, 8);
        ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * p.height * 4);
        const Pixel first = at(p, 0, 0), next = at(p, p.width - 1, 0);
        EXPECT_EQ(first.a, 255);
        // Squares of magenta and black side by side.
        const bool magentaFirst = first.r == 255 && first.g == 0 && first.b == 255;
        const Pixel magenta = magentaFirst ? first : next, black = magentaFirst ? next : first;
        EXPECT_EQ(magenta.r, 255);
        EXPECT_EQ(magenta.g, 0);
        EXPECT_EQ(magenta.b, 255);
        EXPECT_EQ(black.r + black.g + black.b, 0);
    }
}

} // namespace
