#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

// The basic mission target: he walks in along his approach route to the crime scene, stays
// there a while, then walks away along his leaving route and escapes at its end. A shot makes
// him run: back the way he came while approaching, along the leaving route otherwise.
class CriminalScript : public Behaviour {
public:
    static constexpr const char* kClassName = "CriminalScript";
    static void reflect(ClassBuilder<CriminalScript>& c);

    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_DIE = 6;

    // Radians per second toward his waypoint; how near its spot counts as there.
    static constexpr float kTurnRate = 5.0f;
    static constexpr float kArrivalRadius = 1.0f;

    int state = STATE_IDLE;
    float speed = 5.0f;
    // The phase: approaching, staying at the crime scene, leaving. The first one set rules.
    bool isComming = false;
    bool isGoingBack = false;
    bool isIdle = false;
    // The approach route; its last waypoint is the crime scene.
    std::vector<Ref<SceneObject>> comePositions;
    bool isCrimeWithIdleOrTalk = false;
    float timeToStayOnCrimeScene = 10.0f;
    // The leaving route; its last waypoint is the escape point.
    std::vector<Ref<SceneObject>> goBackPostions;
    // Index, in the route being followed, of the waypoint he is heading for.
    int nextTargetPostionNumber = 0;

    void changeState(int _state);
    void OnBulletFire();
    void OnDie();
    void disableAnimator();
    void SetKinematic(bool newValue);

    // The waypoint he is heading for; null when his route has none.
    SceneObject* heading() const { return nexTarget.get(); }
    // Seconds of the stay still to wait.
    float stayLeft() const { return timer; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The same, for scene events, which pass their arguments as text.
    void changeStateText(const std::string& code);
    void SetKinematicText(const std::string& value);

    // False once he is dead: a dead criminal makes no route progress.
    bool animateAndMove(float deltaTime);
    void progressAlongRoute(float deltaTime);
    bool arrived() const;
    void approach();
    void stay(float deltaTime);
    void leave();
    void startLeaving();
    void escape();

    Ref<SceneObject> nexTarget;
    float timer = 0.0f;
};
