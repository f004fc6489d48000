#include "weapon/Gun.h"

#include "core/NotificationCenter.h"
#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "weapon/Bullet.h"
#include "weapon/FPSController.h"
#include "weapon/WalkingMotor.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace {

// The model starts this far below its rest place and rises into view through the sway.
constexpr glm::vec3 kLowered {0.0f, 1.0f, 0.0f};
constexpr float kBoltFade = 0.5f;
constexpr float kReloadFade = 0.5f;
// Fractions of their clips: the cartridge is chambered, the new magazine is in.
constexpr float kChamberedAt = 0.9f;
constexpr float kRefilledAt = 0.8f;
constexpr float kMuzzleFlashLife = 3.0f;
constexpr float kShellLife = 5.0f;
constexpr float kShellPush = 2.0f;
constexpr float kShellSpin = 10.0f;
// Slow motion lowers the weapon's sounds, never below half their pitch.
constexpr float kLowestPitch = 0.5f;

// The Euler angles (degrees, the engine's order) of a uniformly random rotation: yaw and roll
// are uniform, and the sine of the pitch is uniform, which is how a uniform rotation spreads
// over these angles. Each lies within 0 to 360, as the engine reports Euler angles.
glm::vec3 randomRotationEuler(Random& random)
{
    const float pitch = glm::degrees(std::asin(random.range(-1.0f, 1.0f)));
    const float yaw = random.range(0.0f, 360.0f);
    const float roll = random.range(0.0f, 360.0f);
    return {pitch < 0.0f ? pitch + 360.0f : pitch, yaw, roll};
}

} // namespace

void Gun::reflect(ClassBuilder<Gun>& c)
{
    c.field("Active", &Gun::Active)
        .field("Bullets", &Gun::Bullets)
        .field("LifeTimeBullet", &Gun::LifeTimeBullet)
        .field("Shell", &Gun::Shell)
        .field("ShellSpawn", &Gun::ShellSpawn)
        .field("MuzzlePoint", &Gun::MuzzlePoint)
        .field("MuzzleFX", &Gun::MuzzleFX)
        .field("NormalCamera", &Gun::NormalCamera)
        .field("FireRate", &Gun::FireRate)
        .field("KickPower", &Gun::KickPower)
        .field("Offset", &Gun::Offset)
        .field("CooldownTime", &Gun::CooldownTime)
        .field("BoltTime", &Gun::BoltTime)
        .field("HideGunWhileZooming", &Gun::HideGunWhileZooming)
        .field("SoundGunFire", &Gun::SoundGunFire)
        .field("SoundBoltEnd", &Gun::SoundBoltEnd)
        .field("SoundBoltStart", &Gun::SoundBoltStart)
        .field("SoundReloadStart", &Gun::SoundReloadStart)
        .field("SoundReloadEnd", &Gun::SoundReloadEnd)
        .field("MouseSensitive", &Gun::MouseSensitive)
        .field("Zooming", &Gun::Zooming)
        .field("SemiAuto", &Gun::SemiAuto)
        .field("InfinityAmmo", &Gun::InfinityAmmo)
        .field("BulletNum", &Gun::BulletNum)
        .field("Spread", &Gun::Spread)
        .field("Clip", &Gun::Clip)
        .field("ClipSize", &Gun::ClipSize)
        .field("AmmoIn", &Gun::AmmoIn)
        .field("AmmoPack", &Gun::AmmoPack)
        .field("MouseSensitiveZoom", &Gun::MouseSensitiveZoom)
        .field("IdlePose", &Gun::IdlePose)
        .field("ShootPose", &Gun::ShootPose)
        .field("ReloadPose", &Gun::ReloadPose)
        .field("BoltPose", &Gun::BoltPose)
        .field("FOVMin", &Gun::FOVMin)
        .field("FOVMax", &Gun::FOVMax)
        .field("ZoomValue", &Gun::ZoomValue);
    // Shoot and Reload for buttons; the announcements for their delayed calls.
    c.op("Shoot", &Gun::Shoot)
        .op("Reload", &Gun::Reload)
        .op("postShootNotification", &Gun::postShootNotification)
        .op("announceLandedShots", &Gun::announceLandedShots);
}

// ---- lifecycle ----

void Gun::onLoaded()
{
    rotationTemp = object().localRotation();
    restEuler_ = object().localEulerAngles();
    positionTemp = object().localPosition();
    lowerOutOfView();
}

void Gun::onStarted()
{
    if (ClipPlayer* clips = clipPlayer())
        clips->cullingEnabled = false;
    FPSmotor = Ref<FPSController>(object().root().getBehaviourInChildren<FPSController>());
    Zooming = false;
    audiosource = Ref<AudioEmitter>(object().getBehaviour<AudioEmitter>());
    if (const ViewCamera* camera = NormalCamera.get())
        fovTemp = camera->fieldOfView;
    AmmoIn = std::min(AmmoIn, 1);
}

// ---- operations ----

void Gun::SetActive(bool active)
{
    Active = active;
    // First, so that a rifle activated for the first time records its rest pose before it is
    // lowered.
    object().setActive(active);
    Zooming = false;
    lowerOutOfView();
    if (ViewCamera* camera = NormalCamera.get())
        camera->fieldOfView = fovTemp;
}

bool Gun::canFire() const
{
    return Active && gunState == Ready && AmmoIn >= 1 && fireRateAllows();
}

void Gun::Shoot()
{
    if (!Active)
        return;
    announcePull(pullTrigger());
}

void Gun::Reload()
{
    if (gunState != Ready)
        return;
    // The cartridges in the magazine and the chamber are discarded.
    Clip = 0;
    AmmoIn = 0;
    gunState = ReloadRequested;
}

void Gun::OffsetAdjust(const glm::vec2& adj)
{
    Offset += adj;
}

void Gun::postShootNotification()
{
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "OnBulletFire");
}

// ---- the shot ----

std::vector<Bullet*> Gun::pullTrigger()
{
    if (!fireRateAllows() || gunState != Ready)
        return {};
    std::vector<Bullet*> sent;
    if (AmmoIn >= 1)
        sent = fire();
    // After the last cartridge of the magazine a bolt-action rifle reloads without cooling down.
    if (Clip < 1)
        gunState = ReloadRequested;
    return sent;
}

bool Gun::fireRateAllows() const
{
    return now() > timefire + FireRate;
}

std::vector<Bullet*> Gun::fire()
{
    kickView();
    playSound(SoundGunFire);
    std::vector<Bullet*> sent;
    for (int i = 0; i < BulletNum; ++i) {
        if (!Bullets)
            continue;
        if (Bullet* bullet = spawnBullet()) {
            notePull(*bullet);
            sent.push_back(bullet);
        }
        // One flash for every bullet of the shot.
        spawnMuzzleFlash();
    }
    boltout = false;
    playShootPose();
    timefire = now();
    cooldowntime = now();
    if (SemiAuto) {
        chamberAfterShot();
    } else {
        gunState = Cooldown;
        AmmoIn -= 1;
    }
    return sent;
}

void Gun::kickView()
{
    if (FPSController* motor = FPSmotor.get())
        motor->stunY = KickPower;
}

// The copy's Bullet, or null when it has none to land.
Bullet* Gun::spawnBullet()
{
    // The rack assigns the camera; a rifle left without one has nowhere to shoot from.
    const ViewCamera* camera = NormalCamera.get();
    if (!camera)
        return nullptr;
    const glm::ivec2 screen = engine().screenSize();
    // Integer halves of the pixel size: the centre pixel, as the view draws it.
    const glm::vec3 centre(
        static_cast<float>(screen.x / 2), static_cast<float>(screen.y / 2), 0.0f);
    const glm::vec3 from = camera->screenToWorld(centre, screen);
    SceneObject& bullet = scene().instantiate(*Bullets, from, camera->object().rotation());
    bullet.lookAt(from + bulletDirection(*camera));
    bullet.destroy(LifeTimeBullet);
    return bullet.getBehaviour<Bullet>();
}

glm::vec3 Gun::bulletDirection(const ViewCamera& camera)
{
    Random& random = engine().random();
    const int r1 = random.range(-Spread, Spread);
    const int r2 = random.range(-Spread, Spread);
    const int r3 = random.range(-Spread, Spread);
    // The correction is added in world axes, not in the camera's.
    const glm::vec3 deviation(Offset.x + static_cast<float>(r1), Offset.y + static_cast<float>(r2),
        static_cast<float>(r3));
    return camera.object().forward() + 0.001f * deviation;
}

// Before the kick reaches the view: the aim as the finger pulled.
void Gun::notePull(Bullet& bullet) const
{
    const FPSController* motor = FPSmotor.get();
    if (!motor)
        return;
    bullet.swayAtPull = std::hypot(motor->noisedeltaX, motor->noisedeltaY) * motor->breathHolderVal;
    bullet.breathHeldAtPull = motor->breathHolderValtarget < 1.0f;
}

void Gun::spawnMuzzleFlash()
{
    const SceneObject* flash = MuzzleFX.get();
    SceneObject* muzzle = MuzzlePoint.get();
    if (!flash || !muzzle)
        return;
    SceneObject& made = scene().instantiate(*flash, muzzle->position(), muzzle->rotation(), muzzle);
    made.destroy(kMuzzleFlashLife);
}

void Gun::playShootPose()
{
    ClipPlayer* clips = clipPlayer();
    if (!clips)
        return;
    clips->stopAll();
    clips->play(ShootPose);
}

void Gun::chamberAfterShot()
{
    ejectShell();
    // An empty magazine keeps the chambered count and goes to reload.
    if (Clip < 1) {
        gunState = ReloadRequested;
        return;
    }
    Clip -= 1;
    AmmoIn = 1;
}

void Gun::ejectShell()
{
    const SceneObject* shell = Shell.get();
    const SceneObject* spawn = ShellSpawn.get();
    if (!shell || !spawn)
        return;
    SceneObject& made = scene().instantiate(*shell, spawn->position(), spawn->rotation());
    if (PhysicsBody* body = made.getBehaviour<PhysicsBody>()) {
        // A plain force, not an impulse: the case leaves gently sideways, tumbling.
        body->addForce(spawn->right() * kShellPush);
        body->addTorque(randomRotationEuler(engine().random()) * kShellSpin);
    }
    made.destroy(kShellLife);
}

// Every pull is heard, also one the rifle refuses: the scene reacts to the trigger.
void Gun::announcePull(const std::vector<Bullet*>& sent)
{
    if (sent.empty())
        delayedCall("postShootNotification", kShotAnnouncementDelay);
    else
        awaitLanding(sent);
}

// ---- the announcement ----

// Heard when the first of its bullets lands, within the earliest and latest moments, each of
// which a delayed call looks at: the same sums of now and delay that those calls are due at.
// All in scaled game time, so bullet time stretches the wait as it does the flight.
void Gun::awaitLanding(const std::vector<Bullet*>& sent)
{
    const int shot = nextShot_++;
    pendingShots_.push_back(
        {shot, now() + kShotAnnouncementDelay, now() + kLatestShotAnnouncement, false});
    const Ref<Gun> rifle(this);
    for (Bullet* bullet : sent)
        bullet->onFirstHit = [rifle, shot] {
            if (Gun* gun = rifle.get())
                gun->shotLanded(shot);
        };
    delayedCall("announceLandedShots", kShotAnnouncementDelay);
    delayedCall("announceLandedShots", kLatestShotAnnouncement);
}

// A shot already heard (its last moment passed, or another of its bullets landed) is not
// pending any more, and is heard no second time.
void Gun::shotLanded(int shot)
{
    for (PendingShot& pending : pendingShots_)
        if (pending.id == shot)
            pending.landed = true;
    announceLandedShots();
}

void Gun::announceLandedShots()
{
    const double t = now();
    const auto heardNow = [t](const PendingShot& shot) {
        return t >= shot.latest || (shot.landed && t >= shot.earliest);
    };
    const auto heard = std::count_if(pendingShots_.begin(), pendingShots_.end(), heardNow);
    // Gone before anyone hears them: a listener may pull the trigger again.
    std::erase_if(pendingShots_, heardNow);
    for (auto i = heard; i > 0; --i)
        postShootNotification();
}

// ---- the frame ----

void Gun::onFrame()
{
    hideGunWhileZoomed();
    ClipPlayer* clips = clipPlayer();
    if (!clips || !Active)
        return;
    runState(*clips);
    passSensitivity();
    zoom();
    followTimeScale();
}

void Gun::hideGunWhileZoomed()
{
    FPSController* motor = FPSmotor.get();
    const ViewCamera* camera = NormalCamera.get();
    if (HideGunWhileZooming && motor && camera && camera->isActiveAndEnabled())
        motor->HideGun(!Zooming);
}

void Gun::runState(ClipPlayer& clips)
{
    switch (gunState) {
    case Ready:
        whenReady(clips);
        break;
    case Cooldown:
        whenCoolingDown();
        break;
    case Bolting:
        whenBolting(clips);
        break;
    case ReloadRequested:
        whenReloadRequested(clips);
        break;
    case Reloading:
        whenReloading(clips);
        break;
    default:
        break;
    }
}

void Gun::whenReady(ClipPlayer& clips)
{
    if (AmmoIn >= 1)
        return;
    if (Clip < 1) {
        gunState = ReloadRequested;
        return;
    }
    startBolt(clips);
}

void Gun::startBolt(ClipPlayer& clips)
{
    clips.setCurrentClip(BoltPose);
    clips.crossFade(BoltPose, kBoltFade);
    gunState = Bolting;
    kickCameraRoll(20.0f, 0.2f);
    playSound(SoundBoltStart);
    // The cartridge leaves the magazine now and is chambered at the end of the clip.
    Clip -= 1;
}

void Gun::whenCoolingDown()
{
    if (now() >= cooldowntime + CooldownTime)
        gunState = Ready;
}

void Gun::whenBolting(ClipPlayer& clips)
{
    clips.play();
    const float t = clips.normalizedTime(BoltPose);
    // Without a shell template there is no ejection, and no second kick.
    if (t > BoltTime && Shell && ShellSpawn && !boltout) {
        ejectShell();
        boltout = true;
        kickCameraRoll(-5.0f, 0.1f);
    }
    if (t > kChamberedAt) {
        AmmoIn = 1;
        gunState = Ready;
        clips.crossFade(IdlePose);
        playSound(SoundBoltEnd);
    }
}

void Gun::kickCameraRoll(float rollDegrees, float stun)
{
    // Working the bolt is felt in the view only through the scope.
    FPSController* motor = FPSmotor.get();
    if (!motor || !Zooming)
        return;
    motor->localCameraRotationOffset = glm::vec3(0.0f, 0.0f, rollDegrees);
    motor->stunY = stun;
}

void Gun::whenReloadRequested(ClipPlayer& clips)
{
    if (!clips.hasClip(ReloadPose) || (AmmoPack < 1 && !InfinityAmmo)) {
        gunState = Ready;
        return;
    }
    clips.setCurrentClip(ReloadPose);
    clips.crossFade(ReloadPose, kReloadFade);
    Zooming = false;
    gunState = Reloading;
    playSound(SoundReloadStart);
}

void Gun::whenReloading(ClipPlayer& clips)
{
    if (!clips.hasClip(ReloadPose)) {
        gunState = Ready;
        return;
    }
    // Something else took over the clip player: the reload goes on from where it was.
    if (clips.currentClip() != ReloadPose) {
        clips.setCurrentClip(ReloadPose);
        clips.crossFade(ReloadPose, kReloadFade);
    }
    if (clips.normalizedTime(ReloadPose) <= kRefilledAt)
        return;
    gunState = Ready;
    refill();
    if (Clip >= 1) {
        clips.crossFade(IdlePose);
        playSound(SoundReloadEnd);
    }
}

void Gun::refill()
{
    if (InfinityAmmo) {
        Clip = ClipSize;
    } else if (AmmoPack >= ClipSize) {
        AmmoPack -= ClipSize;
        Clip = ClipSize;
    } else {
        Clip = AmmoPack;
        AmmoPack = 0;
    }
}

void Gun::passSensitivity()
{
    FPSController* motor = FPSmotor.get();
    if (!motor)
        return;
    const float sensitivity = Zooming ? MouseSensitiveZoom : MouseSensitive;
    motor->sensitivityXMult = sensitivity;
    motor->sensitivityYMult = sensitivity;
    // The sway starts with the first zoom; nothing in the rifle stops it again.
    if (Zooming)
        motor->Noise = true;
}

void Gun::zoom()
{
    Zooming = ZoomValue < 1.0f;
    ViewCamera* camera = NormalCamera.get();
    if (!camera)
        return;
    camera->fieldOfView = Zooming ? FOVMin + (FOVMax - FOVMin) * ZoomValue : FOVMax;
}

void Gun::followTimeScale()
{
    if (AudioEmitter* sound = audiosource.get())
        sound->setPitch(std::max(engine().time().timeScale(), kLowestPitch));
}

// ---- the sway ----

void Gun::onPhysicsStep()
{
    if (!FPSmotor || !Active)
        return;
    const float step = engine().time().fixedDeltaTime();
    swayPosition(bobForSpeed(), now(), step);
    swayRotation(step);
}

Gun::Bob Gun::bobForSpeed() const
{
    const WalkingMotor* walker = FPSmotor->motor.get();
    const float speed
        = walker ? std::clamp(glm::length(walker->velocity()) * 0.5f, 0.0f, 10.0f) : 0.0f;
    if (speed > 2.0f)
        return {1.4f, 0.2f};
    if (speed >= 1.0f)
        return {1.0f, 0.1f};
    // At rest the model sits a little above its rest place (the cosine at 0).
    return {0.0f, 0.05f};
}

void Gun::swayPosition(const Bob& bob, double time, float step)
{
    const float t = static_cast<float>(time);
    const glm::vec3 bobbing(bob.amplitude * 0.2f * std::sin(bob.frequency * t * 5.0f),
        bob.amplitude * 0.3f * std::cos(bob.frequency * t * 10.0f), 0.0f);
    object().setLocalPosition(
        glm::mix(object().localPosition(), positionTemp + bobbing, step * 4.0f));
}

void Gun::swayRotation(float step)
{
    // The model lags behind turns of the view and tilts with sideways walking.
    const FPSController& motor = *FPSmotor;
    const glm::vec3 lag(motor.rotationDif.x, motor.rotationDif.y, motor.direction.x * 7.0f);
    const glm::quat target = AnimationClip::rotationFromEuler(restEuler_ + lag);
    object().setLocalRotation(glm::slerp(object().localRotation(), target, step * 3.0f));
}

// ---- helpers ----

void Gun::lowerOutOfView()
{
    object().setLocalPosition(positionTemp - kLowered);
}

void Gun::playSound(const SoundClip& sound)
{
    AudioEmitter* emitter = audiosource.get();
    // Only the stored sound setting 1 lets weapon sounds play.
    if (sound.empty() || !emitter || SaveKeys::read(engine().store(), SaveKeys::kFx) != 1)
        return;
    emitter->playOneShot(sound);
}

ClipPlayer* Gun::clipPlayer() const
{
    return object().getBehaviour<ClipPlayer>();
}

double Gun::now() const
{
    return engine().time().time();
}
