/*
 * Drives the car through its route one child at a time, then releases the passenger.
 * currentWayPoint counts the points already reached; when it equals the route's length, onFrame
 * calls releaseMan, whose isArrived flag ends all further work.
 */
#include "characters/GangsterOutOfCar_CAr.h"

#include "characters/CharacterSteps.h"
#include "characters/GangsterOutOfCar.h"
#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

void GangsterOutOfCar_CAr::reflect(ClassBuilder<GangsterOutOfCar_CAr>& c)
{
    c.field("Waypoints", &GangsterOutOfCar_CAr::Waypoints)
        .field("man", &GangsterOutOfCar_CAr::man)
        .require()
        .field("speed", &GangsterOutOfCar_CAr::speed);
}

void GangsterOutOfCar_CAr::onStarted()
{
    // He rides hidden until the car stops.
    if (SceneObject* m = man.get())
        m->setActive(false);
}

void GangsterOutOfCar_CAr::onFrame()
{
    if (isArrived)
        return;
    // With three children the car drives to 0, 1 and 2 and releases him at 3. An unset or empty
    // route has length 0, so he is released on the first frame and Waypoints is not dereferenced
    // below.
    if (currentWayPoint == routeLength()) {
        releaseMan();
        return;
    }
    driveToward(
        Waypoints->child(static_cast<size_t>(currentWayPoint)), engine().time().deltaTime());
}

int GangsterOutOfCar_CAr::routeLength() const
{
    const SceneObject* route = Waypoints.get();
    return route ? static_cast<int>(route->childCount()) : 0;
}

// The car stands from now on.
void GangsterOutOfCar_CAr::releaseMan()
{
    if (SceneObject* m = man.get()) {
        m->setActive(true);
        if (GangsterOutOfCar* target = m->getBehaviour<GangsterOutOfCar>())
            target->manGo();
    }
    isArrived = true;
}

void GangsterOutOfCar_CAr::driveToward(SceneObject& point, float deltaTime)
{
    stepping(object(), kDrivingSpeed, deltaTime);
    // At the default speed the car all but snaps toward the point.
    steerFull(object(), point.position(), kTurnPerSpeed * speed, deltaTime);
    // At most one point is counted per frame. Successive points at nearly the same distance from
    // the origin would be ticked off on successive frames, without the car going to each.
    if (arrivedByOriginDistance(object().position(), point.position(), kArrivalRadius))
        currentWayPoint += 1;
}
