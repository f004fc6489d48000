/*
 * Runs the getaway car as a small state machine. The notification handlers set flags and, once the
 * boss has boarded, the leg; each frame onFrame picks the leg from currentWayPoint and drives it.
 * The pick-up leg either halts the car and posts "CarArrived" or, after a shot, hands over to the
 * second leg, which ends by posting the mission's outcome.
 */
#include "characters/GangsterCar.h"

#include "characters/CharacterSteps.h"
#include "core/DamageManager.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

void GangsterCar::reflect(ClassBuilder<GangsterCar>& c)
{
    c.field("Waypoint1", &GangsterCar::Waypoint1)
        .require()
        .field("Waypoint2", &GangsterCar::Waypoint2)
        .require();
    // Shot down, the car would count as the mission's kill.
    c.check("damage", [](const GangsterCar& car) -> std::string {
        return car.object().getBehaviour<DamageManager>()
            ? "the getaway car takes no damage: it carries no DamageManager"
            : "";
    });
    c.op("OnBulletFire", &GangsterCar::OnBulletFire)
        .op("OnCriminalReachedAtCar", &GangsterCar::OnCriminalReachedAtCar);
}

void GangsterCar::onStarted()
{
    subscribe(*this, {"OnCriminalReachedAtCar", "OnBulletFire"});
}

void GangsterCar::OnBulletFire()
{
    // Only recorded here: the flag is read on reaching either point, so a shot does not interrupt
    // the leg under way.
    isCarEscaping = true;
}

void GangsterCar::OnCriminalReachedAtCar()
{
    isCriminalAboard = true;
    currentWayPoint = kToGetaway;
}

void GangsterCar::onFrame()
{
    const float deltaTime = engine().time().deltaTime();
    if (currentWayPoint == kToPickUp)
        headForPickUp(deltaTime);
    else if (currentWayPoint == kToGetaway)
        headForGetaway(deltaTime);
}

void GangsterCar::headForPickUp(float deltaTime)
{
    const SceneObject* pickUp = Waypoint1.get();
    if (!pickUp)
        return;
    // With the waypoint 40 m from the world origin, the car has arrived anywhere between about
    // 39.7 and 40.3 m from it. Once isCarreached is set this test fails, so "CarArrived" is posted
    // once and the check further down keeps the car standing.
    if (arrivedByOriginDistance(object().position(), pickUp->position(), kPickUpRadius)
        && !isCarreached) {
        // isCarreached stays false on this path, so waitingForHim does not report a car that drove
        // through.
        if (isCarEscaping) {
            // Nobody stops for him once shots are fired.
            currentWayPoint = kToGetaway;
        } else {
            NotificationCenter::DefaultCenter(scene()).PostNotification(this, "CarArrived");
            isCarreached = true;
        }
        return;
    }
    if (isCarreached)
        return;
    driveToward(*pickUp, deltaTime);
}

void GangsterCar::headForGetaway(float deltaTime)
{
    const SceneObject* getaway = Waypoint2.get();
    if (!getaway)
        return;
    if (arrivedByOriginDistance(object().position(), getaway->position(), kGetawayRadius)) {
        // onFrame has no branch for kArrived, so the car stands from the next frame on; this frame
        // still takes its step.
        publishTheGetaway();
        currentWayPoint = kArrived;
    }
    driveToward(*getaway, deltaTime);
}

void GangsterCar::driveToward(const SceneObject& point, float deltaTime)
{
    stepping(object(), kDrivingSpeed, deltaTime);
    steerFull(object(), point.position(), kTurnRate, deltaTime);
}

// One outcome: a shot heard on the way loses the target whether or not he is aboard.
void GangsterCar::publishTheGetaway()
{
    NotificationCenter& center = NotificationCenter::DefaultCenter(scene());
    // The getaway leg is entered only with one of these two flags set, and neither is ever
    // cleared, so exactly one notification goes out.
    if (isCarEscaping)
        center.PostNotification(this, "OnGameOver");
    else if (isCriminalAboard)
        center.PostNotification(this, "escaped");
}
