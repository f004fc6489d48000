/*
 * Moves the boss either to the car or back to where he began. The two handlers only set flags that
 * nothing clears; onFrame reads them each frame and chooses between running back, walking to the
 * door and standing still. Both movements drive the CharacterMover, turn him, then test the
 * distance and post a notification on arrival. The one posted at the door is what sends a waiting
 * GangsterCar on its way.
 */
#include "characters/GangsterIntoCar.h"

#include "characters/CharacterSteps.h"
#include "core/DamageManager.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/physics/CharacterMover.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

void GangsterIntoCar::reflect(ClassBuilder<GangsterIntoCar>& c)
{
    c.field("destination", &GangsterIntoCar::destination)
        .require()
        .field("speed", &GangsterIntoCar::speed)
        .field("manInChild", &GangsterIntoCar::manInChild)
        .require()
        .check([](const GangsterIntoCar& boss) -> std::string {
            // An unset model passes here because require() already covers it; only a model that is
            // set but has no ClipPlayer is reported.
            const SceneObject* model = boss.manInChild.get();
            return !model || model->getBehaviour<ClipPlayer>()
                ? ""
                : "names a model without a ClipPlayer";
        });
    c.check("mover", [](const GangsterIntoCar& boss) -> std::string {
        return boss.object().getBehaviour<CharacterMover>()
            ? ""
            : "needs a CharacterMover on its object";
    });
    // Without his hit points no shot kills him, and the mission cannot be won.
    c.check("damage", [](const GangsterIntoCar& boss) -> std::string {
        return boss.object().getBehaviour<DamageManager>() ? ""
                                                           : "needs a DamageManager on its object";
    });
    c.op("OnBulletFire", &GangsterIntoCar::OnBulletFire)
        .op("CarArrived", &GangsterIntoCar::CarArrived);
}

void GangsterIntoCar::onStarted()
{
    // Taken before onFrame first moves him, since runBack steers for this point; left at its zero
    // default, it would send him to the world origin.
    startPos = object().position();
    subscribe(*this, {"OnBulletFire", "CarArrived"});
}

void GangsterIntoCar::OnBulletFire()
{
    isAlert = true;
}

void GangsterIntoCar::CarArrived()
{
    isCarArrived = true;
}

void GangsterIntoCar::onFrame()
{
    if (SceneObject* model = manInChild.get())
        playClip(model->getBehaviour<ClipPlayer>(), "walk");
    // The alert is tested first, so a shot turns him round even halfway to the door, and a later
    // "CarArrived" cannot call him back.
    if (isAlert)
        runBack();
    else if (isCarArrived)
        walkToTheCar();
}

// He circles his starting point once there, and says so again on every frame he is near it;
// nothing listens.
void GangsterIntoCar::runBack()
{
    const float deltaTime = engine().time().deltaTime();
    // The mover is given a pace, not a step, so no deltaTime goes in: the default speed of 1
    // becomes 2 metres per second.
    if (CharacterMover* mover = object().getBehaviour<CharacterMover>())
        moverWalking(*mover, object(), speed * kRunFactor);
    steerFlat(object(), startPos, kTurnRate, deltaTime);
    if (arrivedFull(object().position(), startPos, kHomeRadius))
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "OnCriminalEscaped");
}

void GangsterIntoCar::walkToTheCar()
{
    const SceneObject* door = destination.get();
    if (!door)
        return;
    const float deltaTime = engine().time().deltaTime();
    if (CharacterMover* mover = object().getBehaviour<CharacterMover>())
        moverWalking(*mover, object(), speed);
    steerFlat(object(), door->position(), kTurnRate, deltaTime);
    if (arrivedFull(object().position(), door->position(), kBoardingRadius)) {
        // No flag guards this notice: switching his object off right after it is what keeps it
        // from being posted again on the next frame, so the two lines belong together.
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "OnCriminalReachedAtCar");
        object().setActive(false);
    }
}
