#include "characters/ManDScript.h"

#include "characters/CharacterSteps.h"
#include "engine/ClipPlayer.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

using namespace CharacterSteps;

namespace {

const StateAct kActs[] = {
    {ManDScript::STATE_IDLE, "idle", Motion::None},
    {ManDScript::STATE_TALK, "Idle_speak", Motion::None},
    {ManDScript::STATE_WALK, "walk", Motion::Walk},
    {ManDScript::STATE_RUN, "run", Motion::Run},
    {ManDScript::STATE_RUNPANIK, "walk", Motion::Run},
};

} // namespace

void ManDScript::reflect(ClassBuilder<ManDScript>& c)
{
    c.field("state", &ManDScript::state)
        .field("speed", &ManDScript::speed)
        .field("matArray", &ManDScript::matArray)
        .field("direction", &ManDScript::direction)
        .field("timer", &ManDScript::timer);
    c.op("changeState", &ManDScript::changeStateText)
        .op("OnBulletFire", &ManDScript::OnBulletFire)
        .op("OnDie", &ManDScript::OnDie);
}

void ManDScript::changeState(int _state) { state = guardedState(state, _state, STATE_DIE); }

void ManDScript::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

void ManDScript::OnBulletFire() { changeState(STATE_RUNPANIK); }

void ManDScript::OnDie()
{
    state = STATE_DIE;
    playClip(object().getBehaviour<ClipPlayer>(), "death backward");
}

void ManDScript::onStarted()
{
    subscribe(*this, {"OnBulletFire"});
    dressAtRandom(object(), matArray, engine().random());
}

void ManDScript::onFrame()
{
    redrawTurnSide(timer, direction, engine().time().deltaTime(), engine().random());
    actOnState(kActs, state, object(), static_cast<float>(speed));
}

void ManDScript::onContact(const Contact& contact)
{
    turnAway(object(), contact, direction, engine().time().deltaTime(), engine().random());
}
