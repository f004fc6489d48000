/*
 * Drives an armed target through patrol, alert and death. The state field decides what a frame
 * does: STATE_NORMAL patrols, STATE_ALERT aims and counts down, STATE_DIE does nothing. A shot's
 * notification leads to alert and then GunAudio through delayed calls, and GunAudio keeps
 * scheduling itself, apart from the frame. Since a delayed call can arrive after his death, each
 * one tests the state again.
 */
#include "characters/killerScript.h"

#include "characters/CharacterSteps.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/StateAnimator.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <string>

using namespace CharacterSteps;

void killerScript::reflect(ClassBuilder<killerScript>& c)
{
    c.field("state", &killerScript::state)
        .field("isHeartShoot", &killerScript::isHeartShoot)
        .field("isMoving", &killerScript::isMoving)
        .field("isLoopingOrTooFro", &killerScript::isLoopingOrTooFro)
        .field("path", &killerScript::path)
        .check([](const killerScript& k) -> std::string {
            // A killer who stands needs no path. For one who patrols, onStarted and
            // chooseNextPoint use path without testing it, so a missing or empty group has to be
            // caught here.
            if (!k.isMoving)
                return "";
            const SceneObject* points = k.path.get();
            if (!points)
                return "must name the parent of the patrol points when isMoving is set";
            return points->childCount() == 0
                ? "must have at least one patrol point under it when isMoving is set"
                : "";
        })
        .field("Player", &killerScript::Player)
        .field("speed", &killerScript::speed)
        .field("myGunTip", &killerScript::myGunTip)
        .field("ShootingTimer", &killerScript::ShootingTimer)
        .field("waitTimer", &killerScript::waitTimer);
    // subscribe takes "OnBulletFire" and delayedCall takes "alert" and "GunAudio" as text, so a
    // name changed here must change there too.
    c.op("OnBulletFire", &killerScript::OnBulletFire)
        .op("alert", &killerScript::alert)
        .op("GunAudio", &killerScript::GunAudio)
        .op("OnDie", &killerScript::OnDie);
}

void killerScript::onStarted()
{
    // Overrides the value of the state field: patrol runs only in STATE_NORMAL, never in the
    // default STATE_IDLE.
    state = STATE_NORMAL;
    subscribe(*this, {"OnBulletFire"});
    Player = Ref<SceneObject>(scene().findWithTag("Player"));
    if (isMoving) {
        totalPositions = static_cast<int>(path->childCount());
        headFor(currentPosition);
    }
}

void killerScript::onFrame()
{
    if (state == STATE_DIE)
        return;
    const float deltaTime = engine().time().deltaTime();
    if (state == STATE_ALERT)
        aimAndCountDown(deltaTime);
    if (state != STATE_NORMAL || !isMoving)
        return;
    patrol(deltaTime);
}

void killerScript::aimAndCountDown(float deltaTime)
{
    ShootingTimer -= deltaTime;
    if (ShootingTimer <= 0.0f) {
        NotificationCenter& center = NotificationCenter::DefaultCenter(scene());
        center.PostNotification(this, "OnDiePlayer");
        center.PostNotification(this, "youkilled");
        // Leaving STATE_ALERT stops the countdown, so the two notifications are not posted again
        // on the next frame. He still aims on this frame, and if isMoving is set he patrols in it
        // too.
        state = STATE_NORMAL;
    }
    setParameter("firing", true);
    if (const SceneObject* player = Player.get())
        steerFull(object(), player->position(), kAimTurnRate, deltaTime);
}

void killerScript::patrol(float deltaTime)
{
    if (waitfor > 0.0f) {
        setParameter("walk", false);
        waitfor -= deltaTime;
        return;
    }
    if (CharacterMover* mover = object().getBehaviour<CharacterMover>())
        moverWalking(*mover, object(), speed);
    setParameter("walk", true);
    const SceneObject* point = currentTransform.get();
    if (!point)
        return;
    steerFlat(object(), point->position(), kPatrolTurnRate, deltaTime);
    if (arrivedFull(object().position(), point->position(), kArrivalRadius))
        chooseNextPoint();
}

// Going to and fro over 3 points, the index runs 0, 1, 2, then 3 during the pause on the last
// point, then back through 2 and 1 to 0. The pause at the near end begins when 0 is chosen, before
// he walks there.
void killerScript::chooseNextPoint()
{
    const int n = static_cast<int>(path->childCount());
    if (isLoopingOrTooFro) {
        currentPosition += 1;
        if (currentPosition == n) {
            waitfor = waitTimer;
            currentPosition = 0;
        }
    } else if (isForward) {
        currentPosition += 1;
        if (currentPosition == n) {
            // He pauses on the last point and stays heading for it: the backward rule brings
            // the index back onto it at the next arrival.
            isForward = false;
            waitfor = waitTimer;
            // currentPosition equals n here, one past the last child, so headFor must not be
            // called with it.
            return;
        }
    } else {
        currentPosition -= 1;
        if (currentPosition == 0) {
            isForward = true;
            waitfor = waitTimer;
        }
    }
    headFor(currentPosition);
}

void killerScript::headFor(int index)
{
    // Moves the point's own scene object, so its placed height is lost. The arrival test then
    // compares positions that were level when the point was chosen.
    SceneObject& point = path->child(static_cast<size_t>(index));
    glm::vec3 level = point.position();
    level.y = object().position().y;
    point.setPosition(level);
    currentTransform = Ref<SceneObject>(&point);
}

void killerScript::OnBulletFire()
{
    if (state == STATE_DIE || state == STATE_ALERT)
        return;
    delayedCall("alert", kAlertDelay);
}

void killerScript::alert()
{
    // He may have died in the half second since the shot. If not, his first tracer comes 0.7
    // seconds after it.
    if (state == STATE_DIE)
        return;
    state = STATE_ALERT;
    delayedCall("GunAudio", kFirstShotDelay);
}

void killerScript::GunAudio()
{
    // Ends the chain of shots: while he lives, each call schedules the next.
    if (state == STATE_DIE)
        return;
    if (AudioEmitter* gun = object().getBehaviour<AudioEmitter>())
        gun->play();
    const SceneObject* tip = myGunTip.get();
    const SceneObject* player = Player.get();
    if (tip && player) {
        Random& random = engine().random();
        const glm::vec3 scatter {random.range(-kTracerScatter, kTracerScatter),
            random.range(-kTracerScatter, kTracerScatter),
            random.range(-kTracerScatter, kTracerScatter)};
        DrawLine(tip->position(), player->position() + scatter, kTracerColor, kTracerLifetime);
    }
    // fireCounts starts at kBurstCount, so the first call fires a single shot and pauses. After
    // that it counts from 0 to 5: five shots are followed by the short delay and the sixth by the
    // pause.
    if (fireCounts < kBurstCount) {
        fireCounts += 1;
        delayedCall("GunAudio", kBurstShotDelay);
    } else {
        delayedCall("GunAudio", engine().random().range(kPauseMin, kPauseMax));
        fireCounts = 0;
    }
}

void killerScript::DrawLine(
    const glm::vec3& start, const glm::vec3& end, const Color& color, float duration)
{
    scene().lines().add(start, end, kTracerWidth, color, duration, engine().time().time());
}

void killerScript::OnDie()
{
    // Set so that the frame and calls to alert or GunAudio still pending return without effect.
    state = STATE_DIE;
    if (CharacterMover* mover = object().getBehaviour<CharacterMover>())
        mover->setColliderEnabled(false);
    setParameter("die", true);
}

void killerScript::setParameter(const char* name, bool value)
{
    if (StateAnimator* animator = object().getBehaviour<StateAnimator>())
        animator->setBool(name, value);
}
