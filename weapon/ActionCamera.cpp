/*
 * Follows one bullet at a time, with following_ as the state that every step consults. bulletFired
 * filters shots by their predicted hit and passes them to follow, which slows time, shows the view
 * and posts the notification. onFrame then trails the bullet until its Ref comes up empty, and
 * endFollow restores both time and view.
 */
#include "weapon/ActionCamera.h"

#include "core/HitReceiver.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "weapon/Bullet.h"

#include <glm/geometric.hpp>

void ActionCamera::reflect(ClassBuilder<ActionCamera>& c)
{
    c.field("SlowTimeScale", &ActionCamera::SlowTimeScale)
        .field("FollowDistance", &ActionCamera::FollowDistance)
        .field("FollowHeight", &ActionCamera::FollowHeight);
}

void ActionCamera::bulletFired(Bullet& bullet)
{
    if (following_ || !isActiveAndEnabled())
        return;
    RayHit hit;
    // The predicted hit is the first collider on the path, so a wall standing before a target
    // rules the shot out.
    if (!bullet.predictHit(hit) || !hit.object || !hit.object->getBehaviour<HitReceiver>())
        return;
    follow(bullet);
}

void ActionCamera::follow(Bullet& bullet)
{
    if (following_)
        return;
    followed_ = &bullet;
    following_ = true;
    engine().time().setTimeScale(SlowTimeScale);
    showView(true);
    // Placed at once, so the view does not open from where the last shot left it.
    placeBehind(bullet);
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "BulletFireForCameraPlay");
}

bool ActionCamera::followingIn(const Scene& scene)
{
    const ActionCamera* camera = scene.service<ActionCamera>();
    return camera && camera->following();
}

void ActionCamera::onEnabled()
{
    // A service from the moment it can follow: inactive, it follows nothing.
    scene().setService(*this);
    // Outside a follow this turns off a view camera that the scene left enabled.
    showView(following_);
}

void ActionCamera::onFrame()
{
    if (!following_)
        return;
    // The bullet may have hit, or run out its life, in this frame's physics steps.
    if (const Bullet* bullet = followed_.get())
        placeBehind(*bullet);
    else
        endFollow();
}

void ActionCamera::onDisabled()
{
    // Ending the follow here keeps a camera switched off in mid-shot from leaving the game in slow
    // motion.
    if (following_)
        endFollow();
}

void ActionCamera::placeBehind(const Bullet& bullet)
{
    const SceneObject& b = bullet.object();
    object().setPosition(
        b.position() - b.forward() * FollowDistance + glm::vec3(0, FollowHeight, 0));
    object().lookAt(b.position());
}

void ActionCamera::endFollow()
{
    following_ = false;
    followed_.reset();
    engine().time().setTimeScale(1.0f);
    showView(false);
}

void ActionCamera::showView(bool shown)
{
    if (ViewCamera* view = object().getBehaviour<ViewCamera>())
        view->setEnabled(shown);
}
