#include "characters/Woman.h"

#include "characters/CharacterSteps.h"
#include "engine/ClipPlayer.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

using namespace CharacterSteps;

namespace {

// Talking plays nothing, and walking stays in place.
const StateAct kActs[] = {
    {Woman::STATE_IDLE, "idle", Motion::None},
    {Woman::STATE_WALK, "walk", Motion::None},
    {Woman::STATE_RUN, "run", Motion::Run},
    {Woman::STATE_RUNPANIK, "walk", Motion::Run},
};

} // namespace

void Woman::reflect(ClassBuilder<Woman>& c)
{
    c.field("state", &Woman::state)
        .field("speed", &Woman::speed)
        .field("matArray", &Woman::matArray)
        .field("direction", &Woman::direction)
        .field("timer", &Woman::timer);
    c.op("changeState", &Woman::changeStateText)
        .op("OnBulletFire", &Woman::OnBulletFire)
        .op("OnDie", &Woman::OnDie)
        .op("SetKinematic", &Woman::SetKinematicText)
        .op("disableAnimator", &Woman::disableAnimator);
}

void Woman::changeState(int _state) { state = guardedState(state, _state, STATE_DIE); }

void Woman::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

void Woman::OnBulletFire() { changeState(STATE_RUNPANIK); }

void Woman::OnDie()
{
    state = STATE_DIE;
    disableAnimator();
}

void Woman::SetKinematic(bool value) { CharacterSteps::SetKinematic(object(), value); }

void Woman::SetKinematicText(const std::string& value) { SetKinematic(parseFlag(value)); }

void Woman::disableAnimator()
{
    // Her own order: the player stops first, so the bodies fall from the pose it left, and her
    // capsule stays in the world.
    if (ClipPlayer* clips = object().getBehaviour<ClipPlayer>())
        clips->setEnabled(false);
    SetKinematic(false);
}

void Woman::onStarted()
{
    subscribe(*this, {"OnBulletFire"});
    // Her skeleton's bodies follow the animation until she dies.
    SetKinematic(true);
}

void Woman::onFrame()
{
    redrawTurnSide(timer, direction, engine().time().deltaTime(), engine().random());
    actOnState(kActs, state, object(), static_cast<float>(speed));
}

void Woman::onContact(const Contact& contact)
{
    turnAway(object(), contact, direction, engine().time().deltaTime(), engine().random());
}
