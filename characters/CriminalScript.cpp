/*
 * Walks a character along an approach route, lets him stay at its end for a set time, then sends
 * him off along a second route until he escapes. Each frame first plays and moves by the state
 * code, then advances the route by the flags isComming, isIdle and isGoingBack. Both routes share
 * one index and one current target, so a change of route must reset the two together. A shot turns
 * him to flight, and death stops the frame's work.
 */
#include "characters/CriminalScript.h"

#include "characters/CharacterSteps.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

namespace {

// STATE_DIE has no row: animateAndMove returns before the lookup. At speed 5 the walk covers 5
// units a second and the run 10.
const StateAct kActs[] = {
    {CriminalScript::STATE_IDLE, "Drifter_Idle", Motion::None},
    {CriminalScript::STATE_TALK, "Drifter_WarmByFire", Motion::None},
    {CriminalScript::STATE_WALK, "Drifter_Walking", Motion::Walk},
    {CriminalScript::STATE_RUN, "Drifter_Run", Motion::Run},
};

} // namespace

void CriminalScript::reflect(ClassBuilder<CriminalScript>& c)
{
    // The approach route needs a waypoint only if he starts by coming; the way back needs one in
    // either case, since startLeaving heads for its index 0.
    c.field("state", &CriminalScript::state)
        .field("speed", &CriminalScript::speed)
        .field("isComming", &CriminalScript::isComming)
        .field("isGoingBack", &CriminalScript::isGoingBack)
        .field("isIdle", &CriminalScript::isIdle)
        .field("comePositions", &CriminalScript::comePositions)
        .check(atLeast(1).when("isComming"))
        .field("isCrimeWithIdleOrTalk", &CriminalScript::isCrimeWithIdleOrTalk)
        .field("timeToStayOnCrimeScene", &CriminalScript::timeToStayOnCrimeScene)
        .field("goBackPostions", &CriminalScript::goBackPostions)
        .check(atLeast(1))
        .field("nextTargetPostionNumber", &CriminalScript::nextTargetPostionNumber);
    c.op("changeState", &CriminalScript::changeStateText)
        .op("OnBulletFire", &CriminalScript::OnBulletFire)
        .op("OnDie", &CriminalScript::OnDie)
        .op("disableAnimator", &CriminalScript::disableAnimator)
        .op("SetKinematic", &CriminalScript::SetKinematicText);
}

void CriminalScript::changeState(int _state)
{
    state = guardedStateKeepingRunners(state, _state, STATE_DIE, STATE_RUN);
}

void CriminalScript::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

void CriminalScript::SetKinematic(bool newValue)
{
    // The qualified name is needed: inside the class the member of the same name hides the shared
    // step.
    CharacterSteps::SetKinematic(object(), newValue);
}

void CriminalScript::SetKinematicText(const std::string& value)
{
    SetKinematic(parseFlag(value));
}

void CriminalScript::disableAnimator()
{
    CharacterSteps::disableAnimator(object(), object().getBehaviour<ClipPlayer>());
}

void CriminalScript::onStarted()
{
    subscribe(*this, {"OnBulletFire"});
    nextTargetPostionNumber = 0;
    timer = 0.0f;
    // Until death the bodies follow the animated skeleton; disableAnimator releases them.
    SetKinematic(true);
    nexTarget = waypoint(isComming ? comePositions : goBackPostions, 0);
}

void CriminalScript::onFrame()
{
    const float deltaTime = engine().time().deltaTime();
    if (!animateAndMove(deltaTime))
        return;
    progressAlongRoute(deltaTime);
}

bool CriminalScript::animateAndMove(float deltaTime)
{
    if (state == STATE_DIE)
        return false;
    const StateAct* act = findAct(kActs, state);
    // A code without a row plays and moves nothing, yet the route still advances, so a stay goes
    // on counting down.
    if (!act)
        return true;
    playClip(object().getBehaviour<ClipPlayer>(), act->clip);
    if (const std::optional<float> moving = motionSpeed(act->motion, speed)) {
        // He steps along his present facing and turns afterwards, so the turn shows in the next
        // frame's step.
        stepping(object(), *moving, deltaTime);
        if (SceneObject* target = nexTarget.get())
            steerFlat(object(), target->position(), kTurnRate, deltaTime);
    }
    return true;
}

void CriminalScript::progressAlongRoute(float deltaTime)
{
    // The first flag set wins. With none set he still acts on his state, but the route stands
    // still.
    if (isComming)
        approach();
    else if (isIdle)
        stay(deltaTime);
    else if (isGoingBack)
        leave();
}

bool CriminalScript::arrived() const
{
    const SceneObject* target = nexTarget.get();
    // Height is ignored, and without a target he has never arrived.
    return target && arrivedHorizontal(object().position(), target->position(), kArrivalRadius);
}

void CriminalScript::approach()
{
    if (!arrived())
        return;
    // Running on the approach route is fleeing back along it, past its first waypoint.
    if (state == STATE_RUN) {
        // Shot while heading for index 2, he runs to 1, then to 0, and on arriving there the index
        // drops to -1 and he escapes.
        nextTargetPostionNumber -= 1;
        if (nextTargetPostionNumber < 0)
            escape();
        else
            nexTarget = waypoint(comePositions, nextTargetPostionNumber);
        return;
    }
    // With two waypoints the index goes 0, 1, 2, and 2 equals the size: the route is done.
    nextTargetPostionNumber += 1;
    if (nextTargetPostionNumber < static_cast<int>(comePositions.size())) {
        nexTarget = waypoint(comePositions, nextTargetPostionNumber);
        return;
    }
    // The crime scene is reached.
    isIdle = true;
    isComming = false;
    state = STATE_IDLE;
    timer = timeToStayOnCrimeScene;
}

void CriminalScript::stay(float deltaTime)
{
    timer -= deltaTime;
    // A stay of zero or less ends on the first frame here.
    if (timer > 0.0f)
        return;
    startLeaving();
    state = STATE_WALK;
}

void CriminalScript::leave()
{
    if (!arrived())
        return;
    nextTargetPostionNumber += 1;
    // Past the escape point the index stays past the end and he circles that point, escaping
    // again on every frame he is near it: the mission controller shows one result.
    if (nextTargetPostionNumber >= static_cast<int>(goBackPostions.size()))
        escape();
    else
        nexTarget = waypoint(goBackPostions, nextTargetPostionNumber);
}

void CriminalScript::startLeaving()
{
    nextTargetPostionNumber = 0;
    isGoingBack = true;
    isIdle = false;
    nexTarget = waypoint(goBackPostions, 0);
}

void CriminalScript::escape()
{
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
}

void CriminalScript::OnBulletFire()
{
    // The state is assigned directly below, past the guard in changeState, so the dead must be
    // turned away here.
    if (state == STATE_DIE)
        return;
    // Already on the way back, he keeps his waypoint and only changes to a run.
    if (isIdle)
        startLeaving();
    // At the first approach waypoint he keeps heading for it.
    if (isComming && nextTargetPostionNumber > 0) {
        nextTargetPostionNumber -= 1;
        nexTarget = waypoint(comePositions, nextTargetPostionNumber);
    }
    state = STATE_RUN;
}

void CriminalScript::OnDie()
{
    // Set first, so that onFrame plays no more clips and takes no more steps while the bodies
    // fall.
    state = STATE_DIE;
    disableAnimator();
}
