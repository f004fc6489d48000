#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

// The car that brings the target of GangsterOutOfCar: it hides him when it starts, drives the
// children of `Waypoints` in order and, at the end of the route, stops for good and shows him
// at his place in the scene. It takes no damage and hears no shots.
//
// A waypoint counts as reached when the car is as far from the world origin as the waypoint
// is, give or take kArrivalRadius, wherever that happens: a scene lays each leg of the route
// so that it runs steadily away from the origin or toward it.
class GangsterOutOfCar_CAr : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterOutOfCar_CAr";
    static void reflect(ClassBuilder<GangsterOutOfCar_CAr>& c);

    // Metres per second, whatever `speed` says.
    static constexpr float kDrivingSpeed = 5.0f;
    // Radians per second of turn for each unit of `speed`.
    static constexpr float kTurnPerSpeed = 3.0f;
    static constexpr float kArrivalRadius = 0.5f;

    // Parent of the route's points, in child order; without children the car stands.
    Ref<SceneObject> Waypoints;
    // The target's root object, with its GangsterOutOfCar.
    Ref<SceneObject> man;
    // Sets the turn rate alone: kTurnPerSpeed x speed radians per second.
    float speed = 10.0f;

    int wayPoint() const { return currentWayPoint; }
    bool arrived() const { return isArrived; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    int routeLength() const;
    void releaseMan();
    void driveToward(SceneObject& point, float deltaTime);

    int currentWayPoint = 0;
    bool isArrived = false;
};
