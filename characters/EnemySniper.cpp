/*
 * Plays out a timed duel: onStarted fills the countdown, places the marker and records the ends of
 * the laser, then each frame lowers the countdown and derives the tone, the marker's motion and
 * the display from it. At zero he fires and posts the player's death through the
 * NotificationCenter. Either isGameOver or isDead ends the duel, after which onFrame only hides
 * the laser and empties the countdown text.
 */
#include "characters/EnemySniper.h"

#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/StateAnimator.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kPlayerTag = "Player";
constexpr const char* kPlayerCamera = "FPSCamera";

// The player's own view, never the rifle's camera or the bullet-time one.
const ViewCamera* playersView(const Scene& scene)
{
    SceneObject* player = scene.findWithTag(kPlayerTag);
    if (!player)
        return nullptr;
    for (const ViewCamera* camera : player->getBehavioursInChildren<ViewCamera>())
        if (camera->object().name() == kPlayerCamera)
            return camera;
    return nullptr;
}

// To the nearest whole number, halves to the even one.
int roundHalfToEven(float x)
{
    const float nearest = std::round(x);
    // std::round takes halves away from zero, so 2.5 would become 3. Halving first gives
    // round(1.25) = 1, doubled to 2; likewise 3.5 gives round(1.75) = 2, doubled to 4.
    if (std::abs(x - std::trunc(x)) == 0.5f)
        return static_cast<int>(2.0f * std::round(x / 2.0f));
    return static_cast<int>(nearest);
}

} // namespace

void EnemySniper::reflect(ClassBuilder<EnemySniper>& c)
{
    c.field("playerPos", &EnemySniper::playerPos)
        .require()
        .field("playerPosStart", &EnemySniper::playerPosStart)
        .field("myGunTip", &EnemySniper::myGunTip)
        .require()
        .field("timeToKill", &EnemySniper::timeToKill)
        // The pitch divides by it, and at 0 he would fire in the first frame.
        .check(above(0.0))
        .field("timeToKillTimer", &EnemySniper::timeToKillTimer)
        .field("isGameOver", &EnemySniper::isGameOver)
        .field("isDead", &EnemySniper::isDead)
        .field("t", &EnemySniper::t)
        .field("directiom", &EnemySniper::directiom)
        .field("countdownText", &EnemySniper::countdownText);
    c.check("tone", [](const EnemySniper& s) -> std::string {
        return s.object().getBehaviour<AudioEmitter>() ? "" : "needs an AudioEmitter on its object";
    });
    c.op("OnDie", &EnemySniper::OnDie);
}

void EnemySniper::onStarted()
{
    // Overwrites any timeToKillTimer set in the scene, so the countdown starts from timeToKill.
    timeToKillTimer = timeToKill;
    placeMarker();
    // Read after placeMarker, because this is the point the marker returns to in the closing
    // seconds.
    if (SceneObject* marker = playerPos.get())
        playerPosStart = marker->position();
    // Without a muzzle or a marker the line is never marked as shown, and drawLaser then draws
    // nothing.
    if (SceneObject* tip = myGunTip.get(); tip && playerPos)
        DrawLine(tip->position(), playerPos->position(), Color {1.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
}

// On the near plane in the middle of the player's view, in whole pixels as the screen has them.
void EnemySniper::placeMarker()
{
    SceneObject* marker = playerPos.get();
    const ViewCamera* camera = playersView(scene());
    if (!marker || !camera)
        return;
    const glm::ivec2 screen = engine().screenSize();
    // Integer division keeps whole pixels: a width of 1365 gives 682.
    const glm::vec3 middle {screen.x / 2, screen.y / 2, camera->nearClip};
    marker->setPosition(camera->screenToWorld(middle, screen));
}

void EnemySniper::DrawLine(const glm::vec3& start, const glm::vec3& end, const Color& color, float)
{
    line_ = {start, end, color, true};
}

void EnemySniper::onFrame()
{
    if (isGameOver || isDead) {
        line_.shown = false;
        showCountdown();
        return;
    }
    const float deltaTime = engine().time().deltaTime();
    faceTheSniper();
    timeToKillTimer -= deltaTime;
    // Rises evenly from 0.6 to 1.2 as time runs out: with timeToKill 20 and 5 seconds left it is
    // 0.6 + 0.6 * 15 / 20 = 1.05.
    if (AudioEmitter* tone = object().getBehaviour<AudioEmitter>())
        tone->pitch = kLowestPitch + kPitchRise * (timeToKill - timeToKillTimer) / timeToKill;
    // The frame that fires still runs to its end, so the laser is drawn once more, while
    // showCountdown already finds isGameOver set and empties the text.
    if (timeToKillTimer <= 0.0f)
        fire();
    moveMarker(deltaTime);
    // Taken after moveMarker, or the laser would trail the marker by a frame.
    if (const SceneObject* marker = playerPos.get())
        line_.end = marker->position();
    drawLaser();
    showCountdown();
}

// So that the marker's own left, right, up and down lie across his line of fire.
void EnemySniper::faceTheSniper()
{
    if (SceneObject* marker = playerPos.get())
        marker->lookAt(object().position());
}

void EnemySniper::fire()
{
    // From the next frame on this turns onFrame back early, so the shot and both notifications are
    // not repeated.
    isGameOver = true;
    if (AudioEmitter* tone = object().getBehaviour<AudioEmitter>())
        tone->loop = false;
    if (SceneObject* marker = playerPos.get())
        if (AudioEmitter* shot = marker->getBehaviour<AudioEmitter>())
            shot->play();
    NotificationCenter& center = NotificationCenter::DefaultCenter(scene());
    center.PostNotification(this, "OnDiePlayer");
    center.PostNotification(this, "youkilled");
}

void EnemySniper::moveMarker(float deltaTime)
{
    SceneObject* marker = playerPos.get();
    if (!marker)
        return;
    if (timeToKillTimer >= kClosingInSeconds) {
        // Searching.
        const int k = roundHalfToEven(timeToKillTimer);
        // From 12.5 down to 11.5 seconds k is 12 and a direction is drawn every frame, which makes
        // the marker tremble; while k is 11 or 10 the last direction holds and it drifts steadily.
        if (k % kJitterEvery == 0)
            directiom = engine().random().range(0, 4);
        const glm::vec3 across[] = {-marker->right(), marker->right(), marker->up(), -marker->up()};
        // directiom can also be set from the scene, so the clamp keeps the index within the four
        // directions.
        marker->setPosition(
            marker->position() + across[std::clamp(directiom, 0, 3)] * (kDriftSpeed * deltaTime));
        return;
    }
    // t gains about 1 over the five seconds. Each step covers the share t of the distance still
    // left, not of the original one, so at t = 0.5 a single frame halves the gap and the marker is
    // home well before the shot.
    t += deltaTime / kClosingInSeconds;
    const glm::vec3 at = marker->position();
    marker->setPosition(at + (playerPosStart - at) * t);
}

// One frame's line, drawn again each frame; a paused frame keeps the one drawn before it.
void EnemySniper::drawLaser()
{
    const double now = engine().time().time();
    if (!line_.shown || now == laserDrawnAt_)
        return;
    scene().lines().add(line_.start, line_.end, kLaserWidth, line_.color, 0.0f, now);
    laserDrawnAt_ = now;
}

// His whole seconds left, rounded up: "0" only once he has fired.
void EnemySniper::showCountdown()
{
    UiText* text = countdownText.get();
    if (!text)
        return;
    if (isGameOver || isDead) {
        text->text.clear();
        return;
    }
    text->text = std::to_string(static_cast<int>(std::ceil(std::max(timeToKillTimer, 0.0f))));
}

void EnemySniper::OnDie()
{
    if (StateAnimator* animator = object().getBehaviour<StateAnimator>())
        animator->setBool("isDead", true);
    // The next onFrame sees this before it touches the countdown, so no shot follows his death.
    isDead = true;
}
