#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>

class UiText;

// The enemy marksman of the counter-sniper mission. From the start he aims at the player: his
// red laser runs from his muzzle to a marker just in front of the player's lens, which drifts
// while he searches and closes in on the middle of the player's view in the last five seconds.
// When his countdown runs out he fires and the player is dead; only killing him first stops it.
// He is seen coming: the laser, his tone rising in pitch and the countdown on the HUD.
class EnemySniper : public Behaviour {
public:
    static constexpr const char* kClassName = "EnemySniper";
    static void reflect(ClassBuilder<EnemySniper>& c);

    // The last seconds, in which the marker closes in on the middle of the view.
    static constexpr float kClosingInSeconds = 5.0f;
    // Metres a second the searching marker drifts.
    static constexpr float kDriftSpeed = 0.05f;
    // Every k-th whole second of the countdown the marker jitters, a new direction each frame.
    static constexpr int kJitterEvery = 3;
    static constexpr float kLowestPitch = 0.6f;
    static constexpr float kPitchRise = 0.6f;
    // Pixels on screen: a thin line that still shows from far off.
    static constexpr float kLaserWidth = 1.5f;

    // The end of the laser; its AudioEmitter plays the killing shot.
    Ref<SceneObject> playerPos;
    // Where the marker started: the middle of the player's view.
    glm::vec3 playerPosStart {0.0f};
    // The muzzle of his rifle, where the laser starts.
    Ref<SceneObject> myGunTip;
    // Seconds from the start to his shot; above 0.
    float timeToKill = 0.0f;
    float timeToKillTimer = 0.0f;
    // He has fired.
    bool isGameOver = false;
    // He was killed.
    bool isDead = false;
    // How far the closing-in marker has come back to the middle of the view, 0 to 1.
    float t = 0.0f;
    // The marker's drift: 0 left, 1 right, 2 up, 3 down.
    int directiom = 0;
    // The HUD's countdown near the crosshair, his seconds left; none in a scene without it.
    Ref<UiText> countdownText;

    // The laser as it is drawn: from the muzzle where it was at the start to the marker.
    struct Line {
        glm::vec3 start {0.0f};
        glm::vec3 end {0.0f};
        Color color;
        bool shown = false;
    };
    const Line& line() const { return line_; }

    void OnDie();
    // `duration` is not used: the laser lasts until he fires or dies.
    void DrawLine(const glm::vec3& start, const glm::vec3& end, const Color& color, float duration);

protected:
    void onStarted() override;
    void onFrame() override;

private:
    void placeMarker();
    void faceTheSniper();
    void fire();
    void moveMarker(float deltaTime);
    void drawLaser();
    void showCountdown();

    Line line_;
    // The scene time the laser was last drawn at: a paused frame keeps the line drawn before.
    double laserDrawnAt_ = -1.0;
};
