#include "characters/GangsterWalkAway.h"

#include "characters/CharacterSteps.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/StateAnimator.h"
#include "engine/scene/SceneObject.h"

using namespace CharacterSteps;

namespace {

// An unset waypoint would leave him walking straight on for ever, never escaping.
std::string unsetWaypoint(const GangsterWalkAway& gangster)
{
    for (size_t i = 0; i < gangster.runPositions.size(); ++i)
        if (!gangster.runPositions[i]) {
            std::string fault = "entry ";
            fault.append(std::to_string(i)).append(" names no waypoint");
            return fault;
        }
    return "";
}

} // namespace

void GangsterWalkAway::reflect(ClassBuilder<GangsterWalkAway>& c)
{
    c.field("state", &GangsterWalkAway::state)
        .field("speed", &GangsterWalkAway::speed)
        .field("runPositions", &GangsterWalkAway::runPositions)
        .check(atLeast(1))
        .check(unsetWaypoint);
    c.op("changeState", &GangsterWalkAway::changeStateText)
        .op("OnBulletFire", &GangsterWalkAway::OnBulletFire)
        .op("OnDie", &GangsterWalkAway::OnDie)
        .op("disableAnimator", &GangsterWalkAway::disableAnimator)
        .op("SetKinematic", &GangsterWalkAway::SetKinematicText);
}

void GangsterWalkAway::changeState(int _state)
{
    state = guardedStateKeepingRunners(state, _state, STATE_DIE, STATE_RUN);
}

void GangsterWalkAway::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

void GangsterWalkAway::SetKinematic(bool newValue)
{
    CharacterSteps::SetKinematic(object(), newValue);
}

void GangsterWalkAway::SetKinematicText(const std::string& value)
{
    SetKinematic(parseFlag(value));
}

// He has no mover whose capsule would have to leave the world first.
void GangsterWalkAway::disableAnimator()
{
    SetKinematic(false);
    if (StateAnimator* motions = animator())
        motions->setEnabled(false);
}

StateAnimator* GangsterWalkAway::animator() const
{
    return object().getBehaviour<StateAnimator>();
}

void GangsterWalkAway::onStarted()
{
    subscribe(*this, {"OnBulletFire"});
    SetKinematic(true);
    currentDestNumber = 0;
    currentDest = waypoint(runPositions, 0);
}

void GangsterWalkAway::onFrame()
{
    const float deltaTime = engine().time().deltaTime();
    if (!move(deltaTime))
        return;
    progressAlongRoute();
}

bool GangsterWalkAway::move(float deltaTime)
{
    float pace = 0.0f;
    switch (state) {
    case STATE_WALK:
        pace = static_cast<float>(speed);
        break;
    case STATE_RUN:
        pace = static_cast<float>(speed) * 2.0f;
        break;
    case STATE_DIE:
        return false;
    default:
        // A code of no motion of his: he stands, and still gets away if he stands at the end.
        return true;
    }
    if (SceneObject* target = currentDest.get())
        steerFlat(object(), target->position(), kTurnRate, deltaTime);
    stepping(object(), pace, deltaTime);
    return true;
}

void GangsterWalkAway::progressAlongRoute()
{
    const SceneObject* target = currentDest.get();
    if (!target || !arrivedHorizontal(object().position(), target->position(), kArrivalRadius))
        return;
    currentDestNumber += 1;
    // Past the escape point the index keeps growing and he circles that point, escaping again
    // on every frame he is near it: the mission controller shows one result.
    if (currentDestNumber < static_cast<int>(runPositions.size()))
        currentDest = waypoint(runPositions, currentDestNumber);
    else
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
}

void GangsterWalkAway::OnBulletFire()
{
    if (state == STATE_DIE)
        return;
    state = STATE_RUN;
    // Set again while he already runs: the animator may have been told otherwise meanwhile.
    if (StateAnimator* motions = animator())
        motions->setBool("isRuning", true);
}

void GangsterWalkAway::OnDie()
{
    disableAnimator();
    state = STATE_DIE;
}
