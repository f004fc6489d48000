#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <string>

class SceneObject;

// One prisoner breaking out: released by a PrisonerSprawner at the gate, he runs across the yard
// in two legs, each toward a point between the same two neighbouring waypoints of its group,
// drawn again every one to three seconds so that he zig-zags, and is gone at the end of the
// second. Getting there is no escape of his: the spawner's time limit is. He steps along his own
// forward axis (no mover, no gravity), so the yard is level. His object carries a StateAnimator
// that runs, a ragdoll and a DamageManager.
class PrisonerScript : public Behaviour {
public:
    static constexpr const char* kClassName = "PrisonerScript";
    static void reflect(ClassBuilder<PrisonerScript>& c);

    static constexpr int STATE_RUN = 1;
    static constexpr int STATE_DIE = 2;

    // Radians per second toward his aim point; how near it, on the level, counts as there.
    static constexpr float kTurnRate = 5.0f;
    static constexpr float kArrivalRadius = 1.0f;
    // Seconds his ragdoll lies before it goes.
    static constexpr float kBodyLifetime = 3.0f;

    // Metres a second; he runs at twice this, a little slower on some strides.
    float speed = 5.0f;
    // The waypoint groups of the two legs: their children, in order. The spawner sets them.
    Ref<SceneObject> destinations1;
    Ref<SceneObject> destinations2;
    // The point he steers to now, on the current leg.
    glm::vec3 CurrentDestination {0.0f};
    // 0 on the first leg, 1 on the second.
    int CurrentDestinationNumber = 0;
    int state = STATE_RUN;
    // Seconds until the aim point is drawn again.
    float timer = 3.0f;
    // The first of the two neighbouring waypoints he runs between, on both legs.
    int randDest = 0;

    void SetKinematic(bool value);
    void disableAnimator();
    void OnDie();

protected:
    void onStarted() override;
    void onFrame() override;

private:
    void SetKinematicText(const std::string& value);

    // The frame, step by step.
    void redrawAimPoint(float deltaTime);
    void runOn(float deltaTime);
    void turnToAimPoint(float deltaTime);
    void progressAcrossYard();

    SceneObject* currentLeg() const;
    // A point between children randDest and randDest + 1 of `leg`, at a random fraction. The
    // index is kept to the group, whatever it holds, so no leg is ever read past its end.
    glm::vec3 pointOnLeg(const SceneObject& leg);
};
