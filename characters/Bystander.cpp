/*
 * Drives a crowd model from one state code: shots, deaths and scene events set it, and each frame
 * turns it into a clip and a movement through the derived class's table.
 */
#include "characters/Bystander.h"

#include "engine/Engine.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

void Bystander::changeState(int _state)
{
    state = guardedState(state, _state, STATE_DIE);
}

void Bystander::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

void Bystander::OnBulletFire()
{
    // Goes through the guard, so a shot leaves the dead lying.
    changeState(STATE_RUNPANIK);
}

void Bystander::OnDie()
{
    state = STATE_DIE;
    fall();
}

void Bystander::setUpModel()
{
    dressAtRandom(object(), matArray, engine().random());
}

void Bystander::fall()
{
    playClip(object().getBehaviour<ClipPlayer>(), "death backward");
}

void Bystander::onStarted()
{
    subscribe(*this, {"OnBulletFire"});
    setUpModel();
}

void Bystander::onFrame()
{
    redrawTurnSide(timer, direction, engine().time().deltaTime(), engine().random());
    // Death does not stop this lookup: a table row for STATE_DIE would play its clip over the
    // fall.
    actOnState(acts_, state, object(), static_cast<float>(speed));
}

void Bystander::onContact(const Contact& contact)
{
    turnAway(object(), contact, direction, engine().time().deltaTime(), engine().random());
}
