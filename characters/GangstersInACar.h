#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <vector>

// A car full of armed gangsters: it drives to Waypoint1, then to the escape point Waypoint2,
// where the target has escaped. Shot down, it stands; its gangsters get out at gangsterPoints,
// armed killers copied from GangsterPrefb, and the shot is announced to the scene. Its death
// is the damage handling's, which calls OnHitCar; no person dies with it.
class GangstersInACar : public Behaviour {
public:
    static constexpr const char* kClassName = "GangstersInACar";
    static void reflect(ClassBuilder<GangstersInACar>& c);

    // Metres a second, whatever the scene sets: the car has no speed of its own.
    static constexpr float kSpeed = 5.0f;
    static constexpr float kTurnRate = 5.0f;
    static constexpr float kArrivalRadius = 0.3f;

    Ref<SceneObject> GangsterPrefb;
    std::vector<Ref<SceneObject>> gangsterPoints;
    Ref<SceneObject> Waypoint1;
    Ref<SceneObject> Waypoint2;
    int numberOfGangstersInCar = 2;
    float ShootingTime = 10.0f;

    void OnHitCar();
    void OnCriminalReachedAtCar();
    void OnBulletFire();

    // 0 heading for Waypoint1, 1 for Waypoint2, 2 arrived there.
    int wayPoint() const { return currentWayPoint; }
    bool hitted() const { return isCarHitted; }

protected:
    void onFrame() override;

private:
    // The frame, step by step.
    void driveToFirstWaypoint(float deltaTime);
    void driveToEscape(float deltaTime);
    void driveToward(const SceneObject& waypoint, float deltaTime);
    void releaseGangster(const SceneObject& point);

    bool isCarreached = false;
    int currentWayPoint = 0;
    bool isCarEscaping = false;
    bool isCarHitted = false;
};
