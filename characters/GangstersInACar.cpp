/*
 * Drives a car along two legs and then stops it: currentWayPoint chooses the leg each frame, and
 * isCarHitted overrides it. Each leg tests for arrival before it moves, and reaching the second
 * waypoint posts "escaped". A hit stops the car for good and releases killers at the gangster
 * points. Waypoints and prefab are used without a null test, resting on the requirements set in
 * reflect().
 */
#include "characters/GangstersInACar.h"

#include "characters/CharacterSteps.h"
#include "characters/killerScript.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

using namespace CharacterSteps;

void GangstersInACar::reflect(ClassBuilder<GangstersInACar>& c)
{
    c.field("GangsterPrefb", &GangstersInACar::GangsterPrefb)
        .require()
        .check([](const GangstersInACar& car) -> std::string {
            // An unset prefab passes here because require() covers that case; releaseGangster()
            // relies on the killerScript demanded here.
            const SceneObject* gangster = car.GangsterPrefb.get();
            return gangster && !gangster->getBehaviour<killerScript>() ? "must carry a killerScript"
                                                                       : "";
        })
        .field("gangsterPoints", &GangstersInACar::gangsterPoints)
        .field("Waypoint1", &GangstersInACar::Waypoint1)
        .require()
        .field("Waypoint2", &GangstersInACar::Waypoint2)
        .require()
        .field("numberOfGangstersInCar", &GangstersInACar::numberOfGangstersInCar)
        .check(atLeast(0))
        .field("ShootingTime", &GangstersInACar::ShootingTime);
    c.check("gangsterPoints", notShorterThan("numberOfGangstersInCar"));
    c.op("OnHitCar", &GangstersInACar::OnHitCar)
        .op("OnCriminalReachedAtCar", &GangstersInACar::OnCriminalReachedAtCar)
        .op("OnBulletFire", &GangstersInACar::OnBulletFire);
}

void GangstersInACar::onFrame()
{
    if (isCarHitted)
        return;
    const float deltaTime = engine().time().deltaTime();
    if (currentWayPoint == 0)
        driveToFirstWaypoint(deltaTime);
    else if (currentWayPoint == 1)
        driveToEscape(deltaTime);
}

void GangstersInACar::driveToFirstWaypoint(float deltaTime)
{
    const SceneObject& waypoint = *Waypoint1;
    if (arrivedByOriginDistance(object().position(), waypoint.position(), kArrivalRadius)) {
        // The car stands still for this one frame; the second leg begins on the next.
        currentWayPoint = 1;
        return;
    }
    driveToward(waypoint, deltaTime);
}

void GangstersInACar::driveToEscape(float deltaTime)
{
    const SceneObject& waypoint = *Waypoint2;
    if (arrivedByOriginDistance(object().position(), waypoint.position(), kArrivalRadius)) {
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
        // The value 2 matches neither leg in onFrame(), so the following frames do not post
        // "escaped" again; the car still makes this frame's step.
        currentWayPoint = 2;
    }
    driveToward(waypoint, deltaTime);
}

void GangstersInACar::driveToward(const SceneObject& waypoint, float deltaTime)
{
    stepping(object(), kSpeed, deltaTime);
    steerFull(object(), waypoint.position(), kTurnRate, deltaTime);
}

void GangstersInACar::OnHitCar()
{
    isCarHitted = true;
    // An unset point is skipped along with its gangster: with 2 in the car and only point 0 set,
    // one gets out.
    for (int i = 0; i < numberOfGangstersInCar; ++i)
        if (const SceneObject* point = waypoint(gangsterPoints, i))
            releaseGangster(*point);
    // The gangsters just made start after this call, so this does not reach them: they stand
    // until the player's next shot.
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "OnBulletFire");
}

void GangstersInACar::releaseGangster(const SceneObject& point)
{
    // The quaternion is the identity, so the way the point itself is turned has no effect.
    SceneObject& gangster
        = scene().instantiate(*GangsterPrefb, point.position(), glm::quat(1, 0, 0, 0));
    killerScript* killer = gangster.getBehaviour<killerScript>();
    killer->ShootingTimer = ShootingTime;
    killer->isMoving = false;
}

void GangstersInACar::OnCriminalReachedAtCar()
{
    // Cuts the first leg short: from 0 the car makes for Waypoint2 without having reached
    // Waypoint1.
    currentWayPoint = 1;
}

void GangstersInACar::OnBulletFire()
{
    isCarEscaping = true;
}
