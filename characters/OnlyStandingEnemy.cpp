#include "characters/OnlyStandingEnemy.h"

#include "characters/CharacterSteps.h"
#include "core/NotificationCenter.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

void OnlyStandingEnemy::reflect(ClassBuilder<OnlyStandingEnemy>& c)
{
    c.field("state", &OnlyStandingEnemy::state)
        .field("isGameOverOnFire", &OnlyStandingEnemy::isGameOverOnFire);
    c.op("SetKinematic", &OnlyStandingEnemy::SetKinematicText)
        .op("OnBulletFire", &OnlyStandingEnemy::OnBulletFire)
        .op("OnDie", &OnlyStandingEnemy::OnDie)
        .op("disableAnimator", &OnlyStandingEnemy::disableAnimator);
}

void OnlyStandingEnemy::SetKinematic(bool value)
{
    CharacterSteps::SetKinematic(object(), value);
}

void OnlyStandingEnemy::SetKinematicText(const std::string& value)
{
    SetKinematic(parseFlag(value));
}

void OnlyStandingEnemy::onStarted()
{
    subscribe(*this, {"OnBulletFire"});
    // The body holds its pose until she dies.
    SetKinematic(true);
}

void OnlyStandingEnemy::onFrame()
{
    if (state == STATE_IDLE)
        playClip(object().getBehaviour<ClipPlayer>(), "Idle");
}

// The shot is announced a little after the trigger pull, by when a killing bullet has landed:
// only a shot that left her alive reaches her living.
void OnlyStandingEnemy::OnBulletFire()
{
    if (state != STATE_DIE && isGameOverOnFire)
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
}

void OnlyStandingEnemy::OnDie()
{
    state = STATE_DIE;
    disableAnimator();
}

// Her own order: the state animator stops before the capsule leaves the world and the bodies
// fall; the clip player stops last.
void OnlyStandingEnemy::disableAnimator()
{
    if (StateAnimator* animator = object().getBehaviour<StateAnimator>())
        animator->setEnabled(false);
    if (CharacterMover* mover = object().getBehaviour<CharacterMover>())
        mover->setColliderEnabled(false);
    SetKinematic(false);
    if (ClipPlayer* clips = object().getBehaviour<ClipPlayer>())
        clips->setEnabled(false);
}
