#include "characters/PeopleScript.h"

#include "characters/CharacterSteps.h"
#include "engine/ClipPlayer.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

using namespace CharacterSteps;

namespace {

const StateAct kActs[] = {
    {PeopleScript::STATE_IDLE, "idle1", Motion::None},
    {PeopleScript::STATE_TALK, "Idle_speak", Motion::None},
    {PeopleScript::STATE_WALK, "walk", Motion::Walk},
    {PeopleScript::STATE_RUN, "run", Motion::Run},
    {PeopleScript::STATE_RUNPANIK, "run_panik", Motion::Run},
    {PeopleScript::STATE_Screem, "no", Motion::Halt},
};

} // namespace

void PeopleScript::reflect(ClassBuilder<PeopleScript>& c)
{
    c.field("state", &PeopleScript::state)
        .field("speed", &PeopleScript::speed)
        .field("matArray", &PeopleScript::matArray)
        .field("direction", &PeopleScript::direction)
        .field("timer", &PeopleScript::timer);
    c.op("changeState", &PeopleScript::changeStateText)
        .op("OnBulletFire", &PeopleScript::OnBulletFire)
        .op("OnDie", &PeopleScript::OnDie);
}

void PeopleScript::changeState(int _state) { state = guardedState(state, _state, STATE_DIE); }

void PeopleScript::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

void PeopleScript::OnBulletFire() { changeState(STATE_RUNPANIK); }

void PeopleScript::OnDie()
{
    state = STATE_DIE;
    playClip(object().getBehaviour<ClipPlayer>(), "death backward");
}

void PeopleScript::onStarted()
{
    subscribe(*this, {"OnBulletFire"});
    dressAtRandom(object(), matArray, engine().random());
}

void PeopleScript::onFrame()
{
    redrawTurnSide(timer, direction, engine().time().deltaTime(), engine().random());
    actOnState(kActs, state, object(), static_cast<float>(speed));
}

void PeopleScript::onContact(const Contact& contact)
{
    turnAway(object(), contact, direction, engine().time().deltaTime(), engine().random());
}
