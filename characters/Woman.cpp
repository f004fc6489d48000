#include "characters/Woman.h"

#include "engine/animation/ClipPlayer.h"
#include "engine/scene/SceneObject.h"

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

Woman::Woman()
    : Bystander(kActs)
{ }

void Woman::reflect(ClassBuilder<Woman>& c)
{
    reflectCommon(c);
    c.op("SetKinematic", &Woman::SetKinematicText).op("disableAnimator", &Woman::disableAnimator);
}

void Woman::SetKinematic(bool value)
{
    CharacterSteps::SetKinematic(object(), value);
}

void Woman::SetKinematicText(const std::string& value)
{
    SetKinematic(parseFlag(value));
}

void Woman::disableAnimator()
{
    // Her own order: the player stops first, so the bodies fall from the pose it left, and her
    // capsule stays in the world.
    if (ClipPlayer* clips = object().getBehaviour<ClipPlayer>())
        clips->setEnabled(false);
    SetKinematic(false);
}

// Her skeleton's bodies follow the animation until she dies.
void Woman::setUpModel()
{
    SetKinematic(true);
}

void Woman::fall()
{
    disableAnimator();
}
