/*
 * Walks the target to his destination by moving the child object manInChild, while this behaviour
 * stays on the root. Each frame steps him forward, turns him and tests for arrival, until isDead
 * ends it; a shot changes only his pace. Death runs through disableAnimator, which stops the walk,
 * releases the kinematic bodies and halts the clips, undoing what onStarted set up.
 */
#include "characters/GangsterOutOfCar.h"

#include "characters/CharacterSteps.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

void GangsterOutOfCar::reflect(ClassBuilder<GangsterOutOfCar>& c)
{
    c.field("destination", &GangsterOutOfCar::destination)
        .require()
        .field("speed", &GangsterOutOfCar::speed)
        .field("manInChild", &GangsterOutOfCar::manInChild)
        .require()
        .field("Man1", &GangsterOutOfCar::Man1)
        .field("Man2", &GangsterOutOfCar::Man2)
        .field("Man3", &GangsterOutOfCar::Man3)
        .field("Man4", &GangsterOutOfCar::Man4)
        .field("isChipShoot", &GangsterOutOfCar::isChipShoot);
    c.op("OnBulletFire", &GangsterOutOfCar::OnBulletFire)
        .op("manGo", &GangsterOutOfCar::manGo)
        .op("OnDie", &GangsterOutOfCar::OnDie)
        .op("disableAnimator", &GangsterOutOfCar::disableAnimator)
        .op("SetKinematic", &GangsterOutOfCar::SetKinematicText);
}

void GangsterOutOfCar::onStarted()
{
    // Kinematic bodies follow the position onFrame gives them instead of the physics;
    // disableAnimator hands them over to it at his death.
    SetKinematic(true);
    startPos = object().position();
    subscribe(*this, {"OnBulletFire"});
}

void GangsterOutOfCar::onFrame()
{
    SceneObject* man = manInChild.get();
    // Must come before the step below, which would otherwise keep moving the man after his bodies
    // have been released.
    if (isDead || !man)
        return;
    const float deltaTime = engine().time().deltaTime();
    playClip(man->getBehaviour<ClipPlayer>(), "walk");
    // The step comes before the destination is looked up, so without one he still walks, straight
    // ahead.
    stepping(*man, isAlert ? speed * kHurryFactor : speed, deltaTime);
    const SceneObject* to = destination.get();
    if (!to)
        return;
    steerFlat(*man, to->position(), kTurnRate, deltaTime);
    // He circles the destination once there, and escapes again on every frame he is near it:
    // the mission controller shows one result.
    if (arrivedHorizontal(man->position(), to->position(), kArrivalRadius))
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
}

void GangsterOutOfCar::OnBulletFire()
{
    isAlert = true;
}

void GangsterOutOfCar::manGo() { }

void GangsterOutOfCar::OnDie()
{
    disableAnimator();
}

void GangsterOutOfCar::disableAnimator()
{
    // Set here and not in OnDie, so the "disableAnimator" op called by itself ends the walk as
    // well.
    isDead = true;
    SetKinematic(false);
    stopClips(Man1);
    stopClips(Man2);
    stopClips(Man3);
    stopClips(Man4);
}

void GangsterOutOfCar::stopClips(const Ref<SceneObject>& model)
{
    if (SceneObject* m = model.get())
        if (ClipPlayer* clips = m->getBehaviour<ClipPlayer>())
            clips->setEnabled(false);
}

void GangsterOutOfCar::SetKinematic(bool newValue)
{
    // The qualifier is needed: inside the class a bare SetKinematic finds the one-argument member
    // and hides the helper of the same name.
    if (SceneObject* man = manInChild.get())
        CharacterSteps::SetKinematic(*man, newValue);
}

void GangsterOutOfCar::SetKinematicText(const std::string& value)
{
    SetKinematic(parseFlag(value));
}
