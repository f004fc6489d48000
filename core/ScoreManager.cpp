#include "core/ScoreManager.h"

#include "engine/Engine.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <string>

namespace {

constexpr float kLastKillShownFor = 3.0f;
constexpr glm::vec2 kLastKillFromCentre {60.0f, 70.0f};
constexpr glm::vec2 kLastKillSize {300.0f, 100.0f};
constexpr float kScreenMargin = 10.0f;
constexpr glm::vec2 kScoreCorner {20.0f, 20.0f};
constexpr glm::vec2 kLabelSize {300.0f, 40.0f};

// Whole metres, rounded down, as the overlay prints distances.
std::string wholeMetres(float distance)
{
    return std::to_string(static_cast<long long>(std::floor(distance)));
}

// The score and the best distance, one under the other at the top left. Scaled down, the pair
// keeps its shape and moves in to the safe area rather than into a phone's corner.
Rect scoreBlockRect(float row, float scale)
{
    const glm::vec2 corner = glm::max(kScoreCorner * scale, glm::vec2(UiLayout::kSafeMargin));
    return {corner.x, corner.y + row * kLabelSize.y * scale, kLabelSize.x * scale,
        kLabelSize.y * scale};
}

Rect lastKillRect(int screenWidth, int screenHeight, float scale)
{
    // Beside the crosshair, below and left of it, so that it never hides the next target; the
    // right-hand side holds the range readout and the touch controls (fire, breath, vision aid,
    // zoom), which it would cover on a small screen. Pulled in at the edges of a small screen.
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    const glm::vec2 from = kLastKillFromCentre * scale;
    const glm::vec2 size = kLastKillSize * scale;
    const float x = std::max(w * 0.5f - from.x - size.x, kScreenMargin);
    const float y = std::min(h * 0.5f + from.y, h - size.y - kScreenMargin);
    return {x, y, size.x, size.y};
}

} // namespace

void ScoreManager::reflect(ClassBuilder<ScoreManager>& c)
{
    c.field("skin", &ScoreManager::skin)
        .field("Score", &ScoreManager::Score)
        .field("BestDistance", &ScoreManager::BestDistance);
}

int ScoreManager::distanceMultiplier(float distance)
{
    int m = 1;
    if (distance > 500.0f)
        m = 2;
    if (distance > 1000.0f)
        m = 5;
    if (distance > 1500.0f)
        m = 10;
    return m;
}

void ScoreManager::AddScore(int score, float distance)
{
    lastestDistance = distance;
    const int k = static_cast<int>(static_cast<double>(distance) * 0.1);
    const int m = distanceMultiplier(distance);
    const int points = score * (k + 1) * m;
    scorePlus = points;
    Score += points;
    if (BestDistance < distance)
        BestDistance = distance;
    showdistance = true;
    timeTemp = static_cast<float>(engine().time().time());
}

void ScoreManager::onFrame()
{
    if (showdistance && engine().time().time() >= static_cast<double>(timeTemp) + kLastKillShownFor)
        showdistance = false;
}

void ScoreManager::onOverlay(Overlay& overlay)
{
    const float scale = UiLayout::overlayScale(overlay);
    Overlay::Style style {
        UiLayout::scaledFont(35, scale), Color::black(), Overlay::Align::MiddleLeft, skin};
    overlay.label(scoreBlockRect(0, scale), "SCORE " + std::to_string(Score), style);
    style.fontSize = UiLayout::scaledFont(20, scale);
    overlay.label(scoreBlockRect(1, scale), "BEST " + wholeMetres(BestDistance) + " M.", style);
    if (!showdistance)
        return;
    style.fontSize = UiLayout::scaledFont(35, scale);
    style.align = Overlay::Align::MiddleCenter;
    overlay.label(lastKillRect(overlay.screenWidth(), overlay.screenHeight(), scale),
        wholeMetres(lastestDistance) + " M.\n+" + std::to_string(scorePlus), style);
}
