#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>

// An armed target who shoots back. Until he hears a shot he stands, or patrols the points under
// `path`, looping or to and fro with a pause at the ends. Half a second after a shot he turns
// to the player and fires bursts of tracers while his ShootingTimer runs down; when it runs out
// the player is dead. The tracers and the gun's sound are only for show: the countdown alone
// decides. He is not a ragdoll: his death is the StateAnimator's "die".
class killerScript : public Behaviour {
public:
    static constexpr const char* kClassName = "killerScript";
    static void reflect(ClassBuilder<killerScript>& c);

    static constexpr int STATE_IDLE = 1;
    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_RUN = 4;
    static constexpr int STATE_DIE = 6;
    static constexpr int STATE_ALERT = 7;
    static constexpr int STATE_NORMAL = 8;

    // Seconds from hearing a shot to the alert, and from the alert to his first shot.
    static constexpr float kAlertDelay = 0.5f;
    static constexpr float kFirstShotDelay = 0.2f;
    // A burst: shots this far apart until fireCounts reaches kBurstCount, then a pause.
    static constexpr float kBurstShotDelay = 0.25f;
    static constexpr int kBurstCount = 5;
    static constexpr float kPauseMin = 2.0f;
    static constexpr float kPauseMax = 5.0f;
    // Radians per second: toward the player when alert, toward the next point on patrol.
    static constexpr float kAimTurnRate = 3.0f;
    static constexpr float kPatrolTurnRate = 5.0f;
    static constexpr float kArrivalRadius = 1.5f;
    // Metres, on each axis, that a tracer may pass the player by.
    static constexpr float kTracerScatter = 1.0f;
    static constexpr float kTracerLifetime = 0.1f;
    static constexpr Color kTracerColor {1.0f, 0.9215686f, 0.0156863f, 1.0f};
    // Pixels. A tracer is 1 cm thick: through the scope at full zoom (4 degrees over 720
    // pixels) 1 cm at 250 m, where killers stand, is half a pixel, which the line list draws
    // as one pixel at half strength.
    static constexpr float kTracerWidth = 0.5f;

    int state = STATE_IDLE;
    bool isHeartShoot = false;
    bool isMoving = false;
    bool isLoopingOrTooFro = false;
    Ref<SceneObject> path;
    Ref<SceneObject> Player;
    float speed = 5.0f;
    Ref<SceneObject> myGunTip;
    float ShootingTimer = 10.0f;
    float waitTimer = 5.0f;

    void OnBulletFire();
    void alert();
    void GunAudio();
    // A tracer in the scene's line list; it uses none of the killer's fields.
    void DrawLine(const glm::vec3& start, const glm::vec3& end, const Color& color, float duration);
    void OnDie();

    // The patrol point he is heading for; null while he does not patrol.
    SceneObject* heading() const { return currentTransform.get(); }
    int headingIndex() const { return currentPosition; }
    // Seconds of the pause at the end of his patrol still to go.
    float pauseLeft() const { return waitfor; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    void setParameter(const char* name, bool value);

    // The frame, step by step.
    void aimAndCountDown(float deltaTime);
    void patrol(float deltaTime);
    void chooseNextPoint();
    // The patrol point `index`, brought to his height.
    void headFor(int index);

    bool isForward = true;
    float waitfor = 0.0f;
    int currentPosition = 0;
    int totalPositions = 0;
    Ref<SceneObject> currentTransform;
    int fireCounts = kBurstCount;
};
