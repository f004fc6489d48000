/*
 * Supplies the Bystander base with this model's own table of clips and motions.
 */
#include "characters/ManDScript.h"

using namespace CharacterSteps;

namespace {

// Panic moves as a run but plays "walk".
const StateAct kActs[] = {
    {ManDScript::STATE_IDLE, "idle", Motion::None},
    {ManDScript::STATE_TALK, "Idle_speak", Motion::None},
    {ManDScript::STATE_WALK, "walk", Motion::Walk},
    {ManDScript::STATE_RUN, "run", Motion::Run},
    {ManDScript::STATE_RUNPANIK, "walk", Motion::Run},
};

} // namespace

ManDScript::ManDScript()
    : Bystander(kActs)
{ }

void ManDScript::reflect(ClassBuilder<ManDScript>& c)
{
    reflectCommon(c);
    // Objects without the "people" tag may leave matArray empty.
    c.check("matArray", atLeast(1).whenTagged("people"));
}
