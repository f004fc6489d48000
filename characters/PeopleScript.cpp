/*
 * Supplies the crowd member's table of states, each paired with a clip name and a way of moving,
 * and passes it to the Bystander constructor; the class adds no frame code of its own.
 */
#include "characters/PeopleScript.h"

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

PeopleScript::PeopleScript()
    : Bystander(kActs)
{ }

void PeopleScript::reflect(ClassBuilder<PeopleScript>& c)
{
    reflectCommon(c);
    c.check("matArray", atLeast(1).whenTagged("people"));
}
