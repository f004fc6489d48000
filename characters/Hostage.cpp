#include "characters/Hostage.h"

#include "characters/CharacterSteps.h"
#include "core/DamageManager.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/StateAnimator.h"
#include "engine/scene/SceneObject.h"

#include <string>

using namespace CharacterSteps;

void Hostage::reflect(ClassBuilder<Hostage>& c)
{
    c.field("state", &Hostage::state);
    // Without it neither her release nor her death shows.
    c.check("animation", [](const Hostage& h) -> std::string {
        return h.object().getBehaviour<StateAnimator>() ? ""
                                                        : "needs a StateAnimator on its object";
    });
    // Without her hit points a bullet through her would cost the player nothing.
    c.check("damage", [](const Hostage& h) -> std::string {
        return h.object().getBehaviour<DamageManager>() ? ""
                                                        : "needs a DamageManager on its object";
    });
    c.op("OnRelease", &Hostage::OnRelease)
        .op("HostageDie", &Hostage::HostageDie)
        .op("runGang", &Hostage::runGang);
}

StateAnimator* Hostage::animator() const
{
    return object().getBehaviour<StateAnimator>();
}

void Hostage::onStarted()
{
    subscribe(*this, {"OnRelease", "HostageDie"});
}

void Hostage::onFrame()
{
    if (state == STATE_RUN)
        stepping(object(), kWalkAwaySpeed, engine().time().deltaTime());
}

// A dead hostage stays where she fell.
void Hostage::OnRelease()
{
    if (state == STATE_DIE)
        return;
    if (StateAnimator* motions = animator())
        motions->setBool("released", true);
    state = STATE_RUN;
}

// Dead already, she still tells him again: he turns about once more.
void Hostage::HostageDie()
{
    if (StateAnimator* motions = animator())
        motions->setBool("die", true);
    state = STATE_DIE;
    delayedCall("runGang", kRunGangDelay);
}

void Hostage::runGang()
{
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "runGangster");
}
