#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>

// A background traffic car: it drives its lane along a route, one waypoint after the other, and
// is removed a while after it runs past the route's end. It takes no part in the mission. The
// spawner (AICarSprawner) places it at one end of its route and sets `waypoints`,
// `currentWaypoint` and `isUp`; a car placed by hand sets them in the scene.
class AICarScript : public Behaviour {
public:
    static constexpr const char* kClassName = "AICarScript";
    static void reflect(ClassBuilder<AICarScript>& c);

    // The lanes, offset from each waypoint in world axes: driving up the route on the right of
    // its waypoints, down it on the left.
    static constexpr glm::vec3 kUpLane {2.5f, 0.0f, -2.5f};
    static constexpr glm::vec3 kDownLane {-2.5f, 0.0f, 2.5f};
    // Metres from its lane point at which a waypoint counts as reached.
    static constexpr float kArrivalRadius = 1.0f;
    // Seconds a car stands at the end of its drive before it goes.
    static constexpr float kRemovalDelay = 5.0f;

    // The route: its direct children are the waypoints, in driving order.
    Ref<SceneObject> waypoints;
    // The wheel pivots; each turns about its own x axis, its axle.
    Ref<SceneObject> FL;
    Ref<SceneObject> FR;
    Ref<SceneObject> RL;
    Ref<SceneObject> RR;
    // Degrees a second of wheel spin.
    float wheelRotationSpeed = 10.0f;
    // Metres a second of driving, and radians a second of turning.
    float carSpeed = 10.0f;
    // The index of the waypoint it drives to.
    int currentWaypoint = 0;
    // Up the route (toward higher indexes) on the up lane, or down it on the down lane.
    bool isUp = true;

    // Whether it has asked to be removed.
    bool leaving() const { return removalAsked; }

protected:
    void onFrame() override;

private:
    // The frame, step by step.
    bool onRoute() const;
    glm::vec3 laneTarget() const;
    bool reached(const glm::vec3& target) const;
    void nextWaypoint();
    void driveForward(float deltaTime);
    void turnToward(const glm::vec3& target, float deltaTime);
    void spinWheels(float deltaTime);

    // Once: a request repeated on later frames must not postpone the removal.
    void askForRemoval();

    bool removalAsked = false;
};
