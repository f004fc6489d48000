/*
 * Polls the action camera every frame and acts only when its answer differs from hidden_, so
 * hide() and show() alternate and what one records the other restores and clears.
 */
#include "weapon/BulletTimeHidesHud.h"

#include "core/ScoreManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "weapon/ActionCamera.h"

void BulletTimeHidesHud::reflect(ClassBuilder<BulletTimeHidesHud>&) { }

void BulletTimeHidesHud::onFrame()
{
    const bool following = ActionCamera::followingIn(scene());
    if (following && !hidden_)
        hide();
    else if (!following && hidden_)
        show();
}

void BulletTimeHidesHud::onDisabled()
{
    // Disabled in mid-flight, it restores the HUD here rather than wait for another frame.
    if (hidden_)
        show();
}

void BulletTimeHidesHud::hide()
{
    hidden_ = true;
    SceneObject& root = object();
    for (size_t i = 0; i < root.childCount(); ++i) {
        SceneObject& child = root.child(i);
        // With children on, off, on, two are recorded and the middle one stays off.
        if (child.activeSelf()) {
            hiddenChildren_.emplace_back(&child);
            child.setActive(false);
        }
    }
    if (ScoreManager* score = scene().findBehaviour<ScoreManager>(); score && score->enabled()) {
        hiddenScore_ = score;
        score->setEnabled(false);
    }
}

void BulletTimeHidesHud::show()
{
    hidden_ = false;
    for (const Ref<SceneObject>& child : hiddenChildren_)
        if (SceneObject* o = child.get())
            o->setActive(true);
    // A leftover entry would switch on a child that was already off at the next hide().
    hiddenChildren_.clear();
    if (ScoreManager* score = hiddenScore_.get())
        score->setEnabled(true);
    hiddenScore_ = {};
}
