#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"
#include "weapon/BulletListener.h"

class Scene;

// The bullet-time camera. While its object is active, a shot whose path is going to hit a
// HitReceiver is followed from behind in slow motion until the bullet is gone, and the scene
// hears "BulletFireForCameraPlay". Between followed shots its view camera, if any, is off,
// so the player's view shows. The slow motion is the scale of play: a pause holds it, and
// neither its start nor its end lets a paused game run.
class ActionCamera : public Behaviour, public BulletListener {
public:
    static constexpr const char* kClassName = "ActionCamera";
    static void reflect(ClassBuilder<ActionCamera>& c);

    // The time scale while a bullet is followed.
    float SlowTimeScale = 0.1f;
    // Metres behind and above the bullet the camera keeps.
    float FollowDistance = 2.0f;
    float FollowHeight = 0.3f;

    // Only a shot at a HitReceiver is followed.
    void bulletFired(Bullet& bullet) override;
    // Bullet time on this bullet, whatever it will hit; a bullet already followed keeps it.
    void follow(Bullet& bullet);
    bool following() const { return following_; }
    // Whether the action camera of `scene` is following a shot: its view covers the player's,
    // and nothing drawn for the player's view (the scope, its readout) belongs on screen.
    static bool followingIn(const Scene& scene);

protected:
    void onEnabled() override;
    void onFrame() override;
    void onDisabled() override;

private:
    void placeBehind(const Bullet& bullet);
    void endFollow();
    void showView(bool shown);

    Ref<Bullet> followed_;
    // Kept apart from followed_: the bullet may be gone before the camera notices.
    bool following_ = false;
};
