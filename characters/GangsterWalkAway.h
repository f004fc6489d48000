#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

class StateAnimator;

// A target already on his way out when the mission starts: he walks his escape route and gets
// away at its last point. A shot makes him run the rest of it at twice his speed. He steps along
// his own forward axis (no mover, no gravity): his route lies on level ground. His object
// carries a StateAnimator whose default motion is the walk, a ragdoll and a DamageManager.
class GangsterWalkAway : public Behaviour {
public:
    static constexpr const char* kClassName = "GangsterWalkAway";
    static void reflect(ClassBuilder<GangsterWalkAway>& c);

    // His own numbering, not the other targets' one.
    static constexpr int STATE_WALK = 1;
    static constexpr int STATE_RUN = 2;
    static constexpr int STATE_DIE = 3;

    // Radians per second toward his waypoint; how near its spot, on the level, counts as there.
    static constexpr float kTurnRate = 5.0f;
    static constexpr float kArrivalRadius = 1.0f;

    int state = STATE_WALK;
    // Metres a second walking; running is twice this.
    int speed = 5;
    // The escape route in walking order; its last waypoint is the escape point.
    std::vector<Ref<SceneObject>> runPositions;

    void changeState(int _state);
    void OnBulletFire();
    void OnDie();
    void disableAnimator();
    void SetKinematic(bool newValue);

    // The waypoint he is heading for, and its index in runPositions (past the end once he has
    // escaped: it grows by one on every frame he is at the escape point).
    SceneObject* heading() const { return currentDest.get(); }
    int headingNumber() const { return currentDestNumber; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The same, for scene events, which pass their arguments as text.
    void changeStateText(const std::string& code);
    void SetKinematicText(const std::string& value);

    // The frame, step by step: false once he is dead, who makes no route progress.
    bool move(float deltaTime);
    void progressAlongRoute();

    StateAnimator* animator() const;

    int currentDestNumber = 0;
    Ref<SceneObject> currentDest;
};
