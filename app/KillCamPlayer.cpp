#include "app/KillCamPlayer.h"

#include "app/GameSession.h"
#include "engine/physics/RayHit.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

namespace {

// Where the view beside the target stands: metres to the side of the bullet's path, above it
// and back toward the rifle from where it struck, so that the bullet flies into the picture.
constexpr float kBesideSide = 3.0f;
constexpr float kBesideUp = 0.8f;
constexpr float kBesideBack = 2.5f;
// Over every camera of the scene.
constexpr int kBesideDepth = 1000;
constexpr float kFrame = 1.0f / 60.0f;

} // namespace

std::unique_ptr<KillCamPlayer> KillCamPlayer::start(Setup setup, std::string& error)
{
    std::unique_ptr<KillCamPlayer> cam(new KillCamPlayer(std::move(setup)));
    cam->log_.setEcho(false);
    if (!cam->replayUpTo(cam->leadFrame(), error))
        return nullptr;
    return cam;
}

size_t KillCamPlayer::leadFrame() const
{
    size_t frame = std::min(setup_.moments.shot, setup_.frames);
    double seconds = 0.0;
    while (frame > 0 && seconds < kLeadSeconds)
        seconds += setup_.run.frames[--frame].seconds;
    return frame;
}

bool KillCamPlayer::replayUpTo(size_t from, std::string& error)
{
    engine_.reset();
    store_ = std::make_unique<KeyValueStore>(":memory:", &log_);
    store_->write(setup_.run.store);
    engine_ = std::make_unique<Engine>(
        setup_.registry, *store_, log_, Engine::Settings {setup_.scenesDir, setup_.run.seed});
    setup_.run.startAsRecorded(engine_->random(), engine_->time());
    engine_->input().setBindings(setup_.bindings);
    GameSession::installServices(*engine_, log_);
    if (!GameSession::loadStage(*engine_, *store_, setup_.run.stage, error))
        return false;
    for (next_ = 0; next_ < from; ++next_)
        feed(next_);
    shown_ = 0;
    after_ = -1;
    return true;
}

void KillCamPlayer::feed(size_t frame)
{
    if (frame >= setup_.frames) {
        engine_->runFrame(kFrame);
        return;
    }
    const Replay::Frame& f = setup_.run.frames[frame];
    engine_->setScreenSize(f.screen);
    for (const InputEvent& e : f.events)
        engine_->input().apply(e);
    engine_->runFrame(f.seconds);
}

// A bullet in flight is followed from the frame after it left: the shot of the kill may not
// have been followed in the run (the player's bullet camera follows a shot only where it looks
// to strike someone). True while one flies.
bool KillCamPlayer::followTheBullet()
{
    Scene* scene = engine_->scene();
    if (!scene)
        return false;
    ActionCamera* camera = scene->service<ActionCamera>();
    bool flying = false;
    for (Bullet* bullet : scene->findAllBehaviours<Bullet>()) {
        if (!bullet->object().activeInHierarchy())
            continue;
        flying = true;
        if (camera)
            camera->follow(*bullet);
        if (pass_ != Pass::BulletCamera)
            continue;
        if (!shotFrame_)
            shotFrame_ = next_ - 1;
        muzzle_ = bullet->StartPoint;
        // Where the rest of its flight meets someone, seen again each frame as he moves.
        RayHit hit;
        struck_ = bullet->predictHit(hit) ? hit.point : bullet->object().position();
    }
    return flying;
}

bool KillCamPlayer::passIsOver()
{
    if (after_ < 0) {
        const Scene* scene = engine_->scene();
        const bool flying = scene && ActionCamera::followingIn(*scene);
        if (next_ > setup_.moments.kill && !flying)
            after_ = 0;
    }
    return after_ >= kAfterFrames || shown_ >= kPassFrames;
}

// From the frame after the shot, while its bullet flies: once it has struck, the player's view
// and its scope would be back over the picture.
bool KillCamPlayer::startBesideTheTarget()
{
    if (!shotFrame_)
        return false;
    pass_ = Pass::BesideTarget;
    std::string error;
    if (!replayUpTo(*shotFrame_ + 1, error) || !followTheBullet())
        return false;
    glm::vec3 along = struck_ - muzzle_;
    along.y = 0.0f;
    along = glm::length(along) > 0.0f ? glm::normalize(along) : glm::vec3(0, 0, 1);
    const glm::vec3 side = glm::normalize(glm::cross(along, glm::vec3(0, 1, 0)));
    SceneObject& view = engine_->scene()->createObject("KillCamView");
    view.setPosition(
        struck_ + side * kBesideSide + glm::vec3(0, kBesideUp, 0) - along * kBesideBack);
    view.lookAt(struck_);
    view.addBehaviour<ViewCamera>().depth = kBesideDepth;
    return true;
}

bool KillCamPlayer::runFrame()
{
    if (pass_ == Pass::BulletCamera) {
        if (passIsOver())
            return startBesideTheTarget();
        feed(next_++);
        ++shown_;
        if (after_ >= 0)
            ++after_;
        followTheBullet();
        return true;
    }
    feed(next_++);
    return followTheBullet() && ++shown_ < kPassFrames;
}
