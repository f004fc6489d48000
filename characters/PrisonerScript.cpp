/*
 * Runs a prisoner across the yard frame by frame until he reaches the far side or dies. The
 * frame's steps meet in CurrentDestination: the redraw and the change of leg write it, the turn
 * and the arrival test read it. onStarted draws randDest once and both legs use it, so both groups
 * must be set before it runs. After OnDie the frame does nothing more.
 */
#include "characters/PrisonerScript.h"

#include "characters/CharacterSteps.h"
#include "core/PrisonerkillCounter.h"
#include "engine/Engine.h"
#include "engine/animation/StateAnimator.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <glm/common.hpp>

using namespace CharacterSteps;

void PrisonerScript::reflect(ClassBuilder<PrisonerScript>& c)
{
    c.field("speed", &PrisonerScript::speed)
        .check(above(0.0f))
        .field("destinations1", &PrisonerScript::destinations1)
        .field("destinations2", &PrisonerScript::destinations2)
        .field("CurrentDestination", &PrisonerScript::CurrentDestination)
        .field("CurrentDestinationNumber", &PrisonerScript::CurrentDestinationNumber)
        .field("state", &PrisonerScript::state)
        .field("timer", &PrisonerScript::timer)
        .field("randDest", &PrisonerScript::randDest);
    c.op("OnDie", &PrisonerScript::OnDie)
        .op("disableAnimator", &PrisonerScript::disableAnimator)
        .op("SetKinematic", &PrisonerScript::SetKinematicText);
}

void PrisonerScript::SetKinematic(bool value)
{
    CharacterSteps::SetKinematic(object(), value);
}

void PrisonerScript::SetKinematicText(const std::string& value)
{
    SetKinematic(parseFlag(value));
}

void PrisonerScript::disableAnimator()
{
    CharacterSteps::disableAnimator(object(), object().getBehaviour<StateAnimator>());
}

void PrisonerScript::OnDie()
{
    // Set first, so that onFrame neither moves nor steers the body during the kBodyLifetime
    // seconds before it is destroyed.
    state = STATE_DIE;
    disableAnimator();
    PrisonerkillCounter::SharedInstance(engine()).kill();
    object().destroy(kBodyLifetime);
}

void PrisonerScript::onStarted()
{
    SetKinematic(true);
    const SceneObject* first = destinations1.get();
    const int waypoints = first ? static_cast<int>(first->childCount()) : 0;
    randDest = engine().random().range(0, waypoints - 1);
    if (first)
        CurrentDestination = pointOnLeg(*first);
}

void PrisonerScript::onFrame()
{
    if (state == STATE_DIE)
        return;
    const float deltaTime = engine().time().deltaTime();
    redrawAimPoint(deltaTime);
    runOn(deltaTime);
    turnToAimPoint(deltaTime);
    progressAcrossYard();
}

void PrisonerScript::redrawAimPoint(float deltaTime)
{
    timer -= deltaTime;
    if (timer > 0.0f)
        return;
    // Restarted even when the current leg has no group; he then keeps his old aim point until the
    // next draw.
    timer = engine().random().range(1.0f, 3.0f);
    if (const SceneObject* leg = currentLeg())
        CurrentDestination = pointOnLeg(*leg);
}

void PrisonerScript::runOn(float deltaTime)
{
    // The factor is drawn anew on each call, so at speed 5 a frame's pace lies between 8 and 10
    // metres a second.
    stepping(object(), speed * 2.0f * engine().random().range(0.8f, 1.0f), deltaTime);
}

void PrisonerScript::turnToAimPoint(float deltaTime)
{
    steerFlat(object(), CurrentDestination, kTurnRate, deltaTime);
}

void PrisonerScript::progressAcrossYard()
{
    if (!arrivedHorizontal(object().position(), CurrentDestination, kArrivalRadius))
        return;
    CurrentDestinationNumber += 1;
    // Over the far side: he is gone, neither a kill nor an escape.
    if (CurrentDestinationNumber > 1) {
        object().destroy();
        return;
    }
    // Aims at the second leg at once instead of waiting for the timer. With the old point kept,
    // the next frame could find him still within kArrivalRadius and end the second leg too.
    if (const SceneObject* second = destinations2.get())
        CurrentDestination = pointOnLeg(*second);
}

SceneObject* PrisonerScript::currentLeg() const
{
    return CurrentDestinationNumber == 0 ? destinations1.get() : destinations2.get();
}

glm::vec3 PrisonerScript::pointOnLeg(const SceneObject& leg)
{
    const int waypoints = static_cast<int>(leg.childCount());
    if (waypoints == 0)
        return CurrentDestination;
    // With 5 waypoints an index of 4 becomes 3, giving the pair 3 and 4. With a single waypoint
    // both ends are 0 and the result is that waypoint itself.
    const int from = std::clamp(randDest, 0, std::max(waypoints - 2, 0));
    const int to = std::min(from + 1, waypoints - 1);
    const float fraction = engine().random().range(0.0f, 1.0f);
    return glm::mix(leg.child(static_cast<size_t>(from)).position(),
        leg.child(static_cast<size_t>(to)).position(), fraction);
}
