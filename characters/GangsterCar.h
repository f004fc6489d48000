#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

// The getaway car of the pick-up: it drives to `Waypoint1`, stops there and announces
// "CarArrived"; once the boss has got in ("OnCriminalReachedAtCar", GangsterIntoCar) it drives
// on to `Waypoint2`, the getaway point, and stands there for good. A shot heard before it stops
// makes it drive through the pick-up point without stopping.
//
// At the getaway point the mission ends: "OnGameOver" (target lost) if a shot was heard at any
// time before, else "escaped" if the boss is aboard. A shot after it stopped for him leaves it
// waiting: it looks at shots only on arriving.
//
// The car is solid and takes no damage: it carries no DamageManager, since a car shot to pieces
// would count as a kill. A waypoint counts as reached when the car is as far from the world
// origin as the waypoint is, give or take its radius, wherever that happens: a scene lays each
// leg so that it runs steadily away from the origin or toward it.
class GangsterCar : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterCar";
    static void reflect(ClassBuilder<GangsterCar>& c);

    // Metres per second, and radians per second of turn toward the point ahead.
    static constexpr float kDrivingSpeed = 5.0f;
    static constexpr float kTurnRate = 5.0f;
    // Metres, on the distances from the world origin.
    static constexpr float kPickUpRadius = 0.3f;
    static constexpr float kGetawayRadius = 0.1f;

    // The values of `currentWayPoint`.
    static constexpr int kToPickUp = 0;
    static constexpr int kToGetaway = 1;
    static constexpr int kArrived = 2;

    // The pick-up point.
    Ref<SceneObject> Waypoint1;
    // The getaway point.
    Ref<SceneObject> Waypoint2;

    void OnBulletFire();
    void OnCriminalReachedAtCar();

    int wayPoint() const { return currentWayPoint; }
    bool waitingForHim() const { return isCarreached && currentWayPoint == kToPickUp; }
    bool escaping() const { return isCarEscaping; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    void headForPickUp(float deltaTime);
    void headForGetaway(float deltaTime);
    void driveToward(const SceneObject& point, float deltaTime);
    void publishTheGetaway();

    bool isCarreached = false;
    int currentWayPoint = kToPickUp;
    bool isCarEscaping = false;
    // He got in at the pick-up point; a car that drove through it after a shot has nobody aboard.
    bool isCriminalAboard = false;
};
