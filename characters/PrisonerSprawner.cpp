/*
 * Releases copies of a model prisoner on a random timer while a countdown runs, and checks the
 * scene's settings for it. Each frame lowers both clocks; when the release timer runs out, the
 * live copies are counted from released_ and a new one is made if there is room. SprawnPrisoner
 * hands both legs to the copy and records it, which is what the count relies on.
 */
#include "characters/PrisonerSprawner.h"

#include "characters/PrisonerScript.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"

#include <string>

namespace {

// A leg is run between two neighbouring waypoints of its group.
std::string legFault(const Ref<SceneObject>& group)
{
    const SceneObject* leg = group.get();
    // An unset group passes here, since both destination fields are also marked with require().
    if (!leg || leg->childCount() >= 2)
        return "";
    std::string fault = "names a group of ";
    fault.append(std::to_string(leg->childCount())).append(" waypoints; a leg needs 2 at least");
    return fault;
}

// The second leg uses the pair of the first one's index.
std::string secondLegFault(const PrisonerSprawner& s)
{
    const SceneObject* first = s.destination1.get();
    const SceneObject* second = s.destination2.get();
    // With 5 waypoints on the first leg and 3 on the second, a prisoner on pair 3 would be clamped
    // to pair 1 for his second leg, so the smaller group is reported.
    if (!first || !second || second->childCount() >= first->childCount())
        return "";
    std::string fault = "has ";
    fault.append(std::to_string(second->childCount()))
        .append(" waypoints, fewer than destination1's ")
        .append(std::to_string(first->childCount()));
    return fault;
}

std::string prisonerFault(const PrisonerSprawner& s)
{
    const SceneObject* model = s.Prisoner.get();
    if (!model || model->getBehaviour<PrisonerScript>())
        return "";
    std::string fault = "names ";
    fault.append(model->name()).append(", which carries no PrisonerScript");
    return fault;
}

} // namespace

void PrisonerSprawner::reflect(ClassBuilder<PrisonerSprawner>& c)
{
    c.field("destination1", &PrisonerSprawner::destination1)
        .require()
        .check([](const PrisonerSprawner& s) { return legFault(s.destination1); })
        .field("destination2", &PrisonerSprawner::destination2)
        .require()
        .check([](const PrisonerSprawner& s) { return legFault(s.destination2); })
        .check(secondLegFault)
        .field("Prisoner", &PrisonerSprawner::Prisoner)
        .require()
        .check(prisonerFault)
        .field("givenTime", &PrisonerSprawner::givenTime)
        .field("timer", &PrisonerSprawner::timer);
    c.op("SprawnPrisoner", &PrisonerSprawner::SprawnPrisoner);
}

void PrisonerSprawner::onStarted()
{
    // Replaces whatever value the timer field held before the start.
    timer = kFirstRelease;
}

void PrisonerSprawner::onFrame()
{
    // Once the time is up the prisoners have got away, on this frame and every one after; the
    // mission controller acts on the first.
    if (givenTime <= 0.0f) {
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
        return;
    }
    // The frame that uses up givenTime can still release a prisoner: 0.01 seconds left and a frame
    // of 0.02 gives -0.01, and the notification is first posted on the next frame.
    const float deltaTime = engine().time().deltaTime();
    givenTime -= deltaTime;
    timer -= deltaTime;
    if (timer > 0.0f)
        return;
    if (livePrisoners() < kMaxPrisoners)
        SprawnPrisoner();
    // Drawn whether or not anyone was released, so a place that falls free at the cap is filled at
    // a later check.
    timer = engine().random().range(kShortestInterval, kLongestInterval);
}

int PrisonerSprawner::livePrisoners() const
{
    int alive = 0;
    for (const Ref<SceneObject>& copy : released_) {
        const SceneObject* prisoner = copy.get();
        const PrisonerScript* runner
            = prisoner ? prisoner->getBehaviour<PrisonerScript>() : nullptr;
        // A dead prisoner's object stays for a few seconds as a body, so its state is tested as
        // well as its presence.
        if (runner && runner->state != PrisonerScript::STATE_DIE)
            ++alive;
    }
    return alive;
}

void PrisonerSprawner::SprawnPrisoner()
{
    const SceneObject* model = Prisoner.get();
    if (!model)
        return;
    // Drops the references whose copies are gone, so the list does not grow with every release.
    std::erase_if(released_, [](const Ref<SceneObject>& copy) { return !copy; });
    SceneObject& copy = scene().instantiate(*model, object().position(), object().rotation());
    if (PrisonerScript* runner = copy.getBehaviour<PrisonerScript>()) {
        // PrisonerScript::onStarted draws its waypoint index and first aim point from
        // destinations1, so the legs have to be in place before it runs.
        runner->destinations1 = destination1;
        runner->destinations2 = destination2;
    }
    released_.emplace_back(&copy);
}
