#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

class AudioEmitter;
class Bullet;
class ClipPlayer;
class FPSController;
class ViewCamera;

// One rifle of the player's rack, on its own weapon model. Only the active rifle runs: it
// fires ballistic bullets from the centre of the view, works its bolt (or chambers the next
// cartridge itself when semi-automatic), reloads, ejects shells, flashes at the muzzle, kicks
// the view, sways with it, zooms the view camera, and tells the scene of every pull of the
// trigger with "OnBulletFire": 0.3 s after it, or, when it sent bullets off, as the first of
// them lands (a supersonic shot is heard after it strikes), but not before those 0.3 s and not
// later than 1 s after the pull.
//
// The chamber (AmmoIn) holds the cartridge the next shot fires; Clip counts the ones behind it.
class Gun : public Behaviour {
public:
    static constexpr const char* kClassName = "Gun";
    static void reflect(ClassBuilder<Gun>& c);

    // gunState codes.
    enum State : int { Ready = 0, Cooldown = 1, Bolting = 2, ReloadRequested = 3, Reloading = 4 };

    bool Active = true;
    Ref<SceneObject> Bullets;
    float LifeTimeBullet = 5.0f;
    Ref<SceneObject> Shell;
    // Its right axis is the direction shells fly out.
    Ref<SceneObject> ShellSpawn;
    Ref<SceneObject> MuzzlePoint;
    Ref<SceneObject> MuzzleFX;
    // The view camera: its field of view is the zoom, and bullets leave from it. The rack
    // assigns it.
    Ref<ViewCamera> NormalCamera;
    // Seconds between two shots at least.
    float FireRate = 0.2f;
    // Degrees the view kicks up on a shot.
    float KickPower = 10.0f;
    // Zeroing, in thousandths of the bullet direction.
    glm::vec2 Offset {0.0f};
    // Seconds after a bolt-action shot before the bolt is worked.
    float CooldownTime = 0.8f;
    // Fraction of the bolt clip at which the shell flies out.
    float BoltTime = 0.35f;
    bool HideGunWhileZooming = true;
    SoundClip SoundGunFire;
    SoundClip SoundBoltEnd;
    SoundClip SoundBoltStart;
    SoundClip SoundReloadStart;
    SoundClip SoundReloadEnd;
    float MouseSensitive = 1.0f;
    // Recomputed every frame from ZoomValue.
    bool Zooming = false;
    bool SemiAuto = false;
    bool InfinityAmmo = true;
    int BulletNum = 1;
    // Bound of the random deviation per axis, in thousandths of the direction.
    int Spread = 0;
    int Clip = 30;
    int ClipSize = 30;
    int AmmoIn = 1;
    int AmmoPack = 90;
    float MouseSensitiveZoom = 0.5f;

    // Run-time state.
    bool boltout = false;
    // Game seconds; double like the engine's clock, so a long session still times a shot.
    double timefire = 0.0;
    int gunState = Ready;
    Ref<AudioEmitter> audiosource;
    float fovTemp = 0.0f;
    double cooldowntime = 0.0;
    glm::quat rotationTemp {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 positionTemp {0.0f};

    std::string IdlePose = "Idle";
    std::string ShootPose = "Shoot";
    std::string ReloadPose = "Reload";
    std::string BoltPose = "Bolt";
    Ref<FPSController> FPSmotor;
    // Degrees of field of view at full zoom and unzoomed.
    float FOVMin = 1.0f;
    float FOVMax = 40.0f;
    // 1 or more: not zoomed; below 1 the field of view runs from FOVMin (0) to FOVMax (1).
    float ZoomValue = 0.1f;

    void SetActive(bool active);
    // Whether a trigger pull now would send a shot off: the rifle is active and ready, a
    // cartridge is chambered and the fire rate allows it. A pull it refuses is still heard.
    bool canFire() const;
    void Shoot();
    void Reload();
    void OffsetAdjust(const glm::vec2& adj);
    void postShootNotification();
    // For the delayed calls of shots that sent bullets off: announces each one whose moment came.
    void announceLandedShots();

    // Seconds of game time from the pull: the earliest and the latest a shot is heard.
    static constexpr float kShotAnnouncementDelay = 0.3f;
    static constexpr float kLatestShotAnnouncement = 1.0f;

protected:
    void onLoaded() override;
    void onStarted() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    // The trigger pull, step by step, ending with its announcement.
    // The bullets the pull sent off; none when the rifle refused it.
    std::vector<Bullet*> pullTrigger();
    bool fireRateAllows() const;
    std::vector<Bullet*> fire();
    void kickView();
    Bullet* spawnBullet();
    glm::vec3 bulletDirection(const ViewCamera& camera);
    void notePull(Bullet& bullet) const;
    void spawnMuzzleFlash();
    void playShootPose();
    void chamberAfterShot();
    void ejectShell();
    void announcePull(const std::vector<Bullet*>& sent);

    // The announcement of a pull that sent bullets off, step by step (announceLandedShots
    // above is the last).
    void awaitLanding(const std::vector<Bullet*>& sent);
    void shotLanded(int shot);

    // The frame, step by step.
    void hideGunWhileZoomed();
    void runState(ClipPlayer& clips);
    void whenReady(ClipPlayer& clips);
    void startBolt(ClipPlayer& clips);
    void whenCoolingDown();
    void whenBolting(ClipPlayer& clips);
    void kickCameraRoll(float rollDegrees, float stun);
    void whenReloadRequested(ClipPlayer& clips);
    void whenReloading(ClipPlayer& clips);
    void refill();
    void passSensitivity();
    void zoom();
    void followTimeScale();

    // The sway, step by step.
    struct Bob {
        float frequency;
        float amplitude;
    };
    Bob bobForSpeed() const;
    void swayPosition(const Bob& bob, double now, float step);
    void swayRotation(float step);

    void lowerOutOfView();
    void playSound(const SoundClip& sound);
    ClipPlayer* clipPlayer() const;
    double now() const;

    // rotationTemp as Euler angles, which the sway adds to.
    glm::vec3 restEuler_ {0.0f};

    // A pull that sent bullets off and is not heard yet. Game seconds, as the delayed calls
    // that look at it are due.
    struct PendingShot {
        int id;
        double earliest;
        double latest;
        bool landed;
    };
    std::vector<PendingShot> pendingShots_;
    int nextShot_ = 0;
};
