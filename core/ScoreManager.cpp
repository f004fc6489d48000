#include "core/ScoreManager.h"

#include "engine/Engine.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/ui/Overlay.h"

#include <algorithm>
#include <cmath>
#include <glm/vec2.hpp>
#include <string>

namespace {

constexpr float kLastKillShownFor = 3.0f;
constexpr glm::vec2 kLastKillFromCentre {60.0f, 70.0f};
constexpr glm::vec2 kLastKillSize {300.0f, 100.0f};
constexpr float kScreenMargin = 10.0f;

// Whole metres, rounded down, as the overlay prints distances.
std::string wholeMetres(float distance)
{
    return std::to_string(static_cast<long long>(std::floor(distance)));
}

Rect lastKillRect(int screenWidth, int screenHeight)
{
    // Beside the crosshair, below and right of it, so that it never hides the next target; and
    // below the range readout there. Pulled in at the edges of a small screen.
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    const float x = std::min(w * 0.5f + kLastKillFromCentre.x, w - kLastKillSize.x - kScreenMargin);
    const float y = std::min(h * 0.5f + kLastKillFromCentre.y, h - kLastKillSize.y - kScreenMargin);
    return {x, y, kLastKillSize.x, kLastKillSize.y};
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
    Overlay::Style style {35, Color::black(), Overlay::Align::MiddleLeft, skin};
    overlay.label(Rect {20, 20, 300, 40}, "SCORE " + std::to_string(Score), style);
    style.fontSize = 20;
    overlay.label(Rect {20, 60, 300, 40}, "BEST " + wholeMetres(BestDistance) + " M.", style);
    if (!showdistance)
        return;
    style.fontSize = 35;
    style.align = Overlay::Align::MiddleCenter;
    overlay.label(lastKillRect(overlay.screenWidth(), overlay.screenHeight()),
        wholeMetres(lastestDistance) + " M.\n+" + std::to_string(scorePlus), style);
}
