/*
 * Takes a courier through three phases chosen by flags: walking in along comePositions, waiting at
 * its end, and leaving along goBackPostions. Each frame first animates and moves him by state,
 * then lets the phase test for arrival or count down the wait, so state decides how he moves and
 * the flags decide where to. Both routes share nexTarget and nextTargetPostionNumber, which must
 * be set anew when the route changes. A shot sets him running and may re-aim him; death ends the
 * frame before any movement.
 */
#include "characters/GangsterWithBriefcase.h"

#include "characters/CharacterSteps.h"
#include "core/DamageManager.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

namespace {

// Without a StateAnimator the clips are played by name; with one, "isRuning" is set exactly
// while he runs and "isIdle" exactly while he stands. The run has no clip of its own.
const StateAct kActs[] = {
    {GangsterWithBriefcase::STATE_IDLE, "Idle", Motion::None},
    {GangsterWithBriefcase::STATE_TALK, "Idle", Motion::None},
    {GangsterWithBriefcase::STATE_WALK, "walk", Motion::Walk},
    {GangsterWithBriefcase::STATE_RUN, "walk", Motion::Run},
};

// A route entry left unset would stop him short of the rest of his route.
std::string unsetWaypoint(const std::vector<Ref<SceneObject>>& route)
{
    // Reports the first gap only, counting from 0: a route of one waypoint and two unset entries
    // gives "entry 1 names no waypoint". An empty string means no fault.
    for (size_t i = 0; i < route.size(); ++i)
        if (!route[i]) {
            std::string fault = "entry ";
            fault += std::to_string(i);
            fault += " names no waypoint";
            return fault;
        }
    return {};
}

} // namespace

void GangsterWithBriefcase::reflect(ClassBuilder<GangsterWithBriefcase>& c)
{
    // comePositions may be empty unless isComming is set. goBackPostions needs a waypoint in any
    // case, because the end of the wait and a start without isComming both lead onto it.
    c.field("state", &GangsterWithBriefcase::state)
        .field("speed", &GangsterWithBriefcase::speed)
        .field("isComming", &GangsterWithBriefcase::isComming)
        .field("isGoingBack", &GangsterWithBriefcase::isGoingBack)
        .field("isIdle", &GangsterWithBriefcase::isIdle)
        .field("comePositions", &GangsterWithBriefcase::comePositions)
        .check(atLeast(1).when("isComming"))
        .check([](const GangsterWithBriefcase& g) { return unsetWaypoint(g.comePositions); })
        .field("isCrimeWithIdleOrTalk", &GangsterWithBriefcase::isCrimeWithIdleOrTalk)
        .field("timeToStayOnCrimeScene", &GangsterWithBriefcase::timeToStayOnCrimeScene)
        .field("goBackPostions", &GangsterWithBriefcase::goBackPostions)
        .check(atLeast(1))
        .check([](const GangsterWithBriefcase& g) { return unsetWaypoint(g.goBackPostions); })
        .field("nextTargetPostionNumber", &GangsterWithBriefcase::nextTargetPostionNumber);
    c.check("animation", [](const GangsterWithBriefcase& g) -> std::string {
        const SceneObject& self = g.object();
        return self.getBehaviour<StateAnimator>() || self.getBehaviour<ClipPlayer>()
            ? ""
            : "needs a StateAnimator or a ClipPlayer on its object";
    });
    // Without his hit points no shot kills him, and the mission cannot be won.
    c.check("damage", [](const GangsterWithBriefcase& g) -> std::string {
        return g.object().getBehaviour<DamageManager>() ? ""
                                                        : "needs a DamageManager on its object";
    });
    c.op("changeState", &GangsterWithBriefcase::changeStateText)
        .op("OnBulletFire", &GangsterWithBriefcase::OnBulletFire)
        .op("OnDie", &GangsterWithBriefcase::OnDie)
        .op("disableAnimator", &GangsterWithBriefcase::disableAnimator)
        .op("SetKinematic", &GangsterWithBriefcase::SetKinematicText);
}

void GangsterWithBriefcase::changeState(int _state)
{
    state = guardedStateKeepingRunners(state, _state, STATE_DIE, STATE_RUN);
}

void GangsterWithBriefcase::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

void GangsterWithBriefcase::SetKinematic(bool newValue)
{
    CharacterSteps::SetKinematic(object(), newValue);
}

void GangsterWithBriefcase::SetKinematicText(const std::string& value)
{
    SetKinematic(parseFlag(value));
}

void GangsterWithBriefcase::disableAnimator()
{
    Behaviour* driver = object().getBehaviour<StateAnimator>();
    if (!driver)
        driver = object().getBehaviour<ClipPlayer>();
    CharacterSteps::disableAnimator(object(), driver);
}

void GangsterWithBriefcase::onStarted()
{
    state = STATE_WALK;
    subscribe(*this, {"OnBulletFire"});
    nextTargetPostionNumber = 0;
    // The wait gets its length on arrival, in approach(). Started with isIdle but not isComming,
    // he keeps this zero, so his first frame ends the wait and hands over at once.
    timer = 0.0f;
    SetKinematic(true);
    nexTarget = waypoint(isComming ? comePositions : goBackPostions, 0);
}

void GangsterWithBriefcase::onFrame()
{
    const float deltaTime = engine().time().deltaTime();
    if (!animateAndMove(deltaTime))
        return;
    progressAlongRoute(deltaTime);
}

bool GangsterWithBriefcase::animateAndMove(float deltaTime)
{
    if (state == STATE_DIE)
        return false;
    // A state without an entry in kActs, such as 5, neither animates nor moves him, but returning
    // true lets his phase go on, so a wait still runs out.
    const StateAct* act = findAct(kActs, state);
    if (!act)
        return true;
    animate(*act);
    if (const std::optional<float> moving = motionSpeed(act->motion, static_cast<float>(speed))) {
        // He steps first and turns afterwards, so this frame's turn tells only in the next step.
        // Without a target he keeps moving unturned.
        stepping(object(), *moving, deltaTime);
        if (SceneObject* target = nexTarget.get())
            steerFlat(object(), target->position(), kTurnRate, deltaTime);
    }
    return true;
}

void GangsterWithBriefcase::animate(const StateAct& act)
{
    if (StateAnimator* animator = object().getBehaviour<StateAnimator>()) {
        // Both flags are written each frame, so a change of state shows without a reset elsewhere;
        // walking is the case where both are false.
        animator->setBool("isRuning", act.motion == Motion::Run);
        animator->setBool("isIdle", act.motion == Motion::None);
        return;
    }
    playClip(object().getBehaviour<ClipPlayer>(), act.clip);
}

void GangsterWithBriefcase::progressAlongRoute(float deltaTime)
{
    if (isComming)
        approach();
    else if (isIdle)
        wait(deltaTime);
    else if (isGoingBack)
        leave();
}

bool GangsterWithBriefcase::arrivedWithin(float radius) const
{
    // No target counts as not arrived, so neither approach() nor leave() advances without one.
    const SceneObject* target = nexTarget.get();
    return target && arrivedHorizontal(object().position(), target->position(), radius);
}

void GangsterWithBriefcase::approach()
{
    if (!arrivedWithin(kApproachArrivalRadius))
        return;
    // Running on the approach route is fleeing back along it, past its first waypoint.
    if (state == STATE_RUN) {
        // Shot while heading for waypoint 2, he was turned back to 1; arriving there gives 0, and
        // arriving at 0 gives -1, the escape. nexTarget then stays on the first waypoint.
        nextTargetPostionNumber -= 1;
        if (nextTargetPostionNumber < 0)
            escape();
        else
            nexTarget = waypoint(comePositions, nextTargetPostionNumber);
        return;
    }
    // With three waypoints, arrivals raise the index to 1, then 2, then 3, which equals the size
    // and starts the wait.
    nextTargetPostionNumber += 1;
    if (nextTargetPostionNumber < static_cast<int>(comePositions.size())) {
        nexTarget = waypoint(comePositions, nextTargetPostionNumber);
        return;
    }
    // The meeting point is reached.
    isIdle = true;
    isComming = false;
    state = STATE_IDLE;
    timer = timeToStayOnCrimeScene;
}

void GangsterWithBriefcase::wait(float deltaTime)
{
    timer -= deltaTime;
    if (timer > 0.0f)
        return;
    // startLeaving() does not touch state, so each caller sets it: walking here, running in
    // OnBulletFire().
    startLeaving();
    state = STATE_WALK;
    // Only a wait that runs out ends in the hand-over; a shot ends it without one.
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "takeNow");
}

void GangsterWithBriefcase::leave()
{
    if (!arrivedWithin(kLeavingArrivalRadius))
        return;
    nextTargetPostionNumber += 1;
    // Past the escape point the index stays past the end and he circles that point, escaping
    // again on every frame he is near it: the mission controller shows one result.
    if (nextTargetPostionNumber >= static_cast<int>(goBackPostions.size()))
        escape();
    else
        nexTarget = waypoint(goBackPostions, nextTargetPostionNumber);
}

void GangsterWithBriefcase::startLeaving()
{
    // After the approach the index still holds that route's size, so it must restart along with
    // the new route.
    nextTargetPostionNumber = 0;
    isGoingBack = true;
    isIdle = false;
    nexTarget = waypoint(goBackPostions, 0);
}

void GangsterWithBriefcase::escape()
{
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
}

void GangsterWithBriefcase::OnBulletFire()
{
    if (state == STATE_DIE)
        return;
    state = STATE_RUN;
    if (isIdle)
        startLeaving();
    // At the first approach waypoint he keeps heading for it.
    if (isComming && nextTargetPostionNumber > 0) {
        // Turns him back to the waypoint before the one he was heading for. Each further shot
        // takes off one more: heading for 3, two shots aim him at 1, leaving out 2.
        nextTargetPostionNumber -= 1;
        nexTarget = waypoint(comePositions, nextTargetPostionNumber);
    }
}

void GangsterWithBriefcase::OnDie()
{
    // This state ends later frames before any movement and makes OnBulletFire() return early, so a
    // later shot cannot set him running.
    state = STATE_DIE;
    disableAnimator();
}
