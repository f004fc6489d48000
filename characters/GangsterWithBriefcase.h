#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

namespace CharacterSteps {
struct StateAct;
}

// The courier of the hand-over: he walks in along his approach route to the meeting point, waits
// there, and when the wait runs out he hands the briefcase over ("takeNow", which the scene's
// TakeObject answers) and walks away along his leaving route, escaping at its end. A shot makes
// him run: back the way he came while approaching, along the leaving route otherwise; a shot
// during the wait calls the hand-over off.
//
// He walks as the criminal does, but for: he always starts walking, his speed is whole metres
// a second, he is animated through a StateAnimator when he has one, he is at an approach
// waypoint from 1.5 m, and the end of his wait is the hand-over.
class GangsterWithBriefcase : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterWithBriefcase";
    static void reflect(ClassBuilder<GangsterWithBriefcase>& c);

    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_DIE = 6;

    // Radians per second toward his waypoint.
    static constexpr float kTurnRate = 5.0f;
    // How near a waypoint's spot counts as there: on the approach route, and on the leaving one.
    static constexpr float kApproachArrivalRadius = 1.5f;
    static constexpr float kLeavingArrivalRadius = 1.0f;

    // Whatever the scene presets, he starts walking.
    int state = STATE_IDLE;
    int speed = 5;
    // The phase: approaching, waiting at the meeting point, leaving. The first one set rules.
    bool isComming = false;
    bool isGoingBack = false;
    bool isIdle = false;
    // The approach route; its last waypoint is the meeting point.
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
    // Seconds of the wait still to go.
    float waitLeft() const { return timer; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The same, for scene events, which pass their arguments as text.
    void changeStateText(const std::string& code);
    void SetKinematicText(const std::string& value);

    // The frame, step by step: the animation and movement of his state, then his progress
    // along the route of his phase. False once he is dead: a dead man makes no progress.
    bool animateAndMove(float deltaTime);
    void animate(const CharacterSteps::StateAct& act);
    void progressAlongRoute(float deltaTime);
    bool arrivedWithin(float radius) const;
    void approach();
    void wait(float deltaTime);
    void leave();
    void startLeaving();
    void escape();

    Ref<SceneObject> nexTarget;
    float timer = 0.0f;
};
