#include "vehicles/AICarSprawner.h"

#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"
#include "vehicles/AICarScript.h"

#include <string>

namespace {

// What is wrong with the car templates, empty when nothing is: each must drive and be counted.
std::string carTemplatesFault(const AICarSprawner& spawner)
{
    for (size_t i = 0; i < spawner.AICars.size(); ++i) {
        const SceneObject* car = spawner.AICars[i].get();
        std::string fault;
        if (!car)
            fault = "must name a car template";
        else if (!car->getBehaviour<AICarScript>())
            fault = "names " + car->name() + ", which carries no AICarScript";
        else if (!car->compareTag(AICarSprawner::kCarTag))
            fault = "names " + car->name() + ", which is not tagged \"AICar\"";
        if (!fault.empty())
            return "entry " + std::to_string(i) + " " + fault;
    }
    return {};
}

} // namespace

void AICarSprawner::reflect(ClassBuilder<AICarSprawner>& c)
{
    c.field("waypoints", &AICarSprawner::waypoints)
        .require()
        .check([](const AICarSprawner& s) -> std::string {
            const SceneObject* route = s.waypoints.get();
            return !route || route->childCount() > 0 ? "" : "names a route with no waypoints";
        })
        .field("AICars", &AICarSprawner::AICars)
        .check(atLeast(1))
        .check(carTemplatesFault)
        .field("timer", &AICarSprawner::timer);
    c.op("SprawnCar", &AICarSprawner::SprawnCar);
}

void AICarSprawner::onStarted()
{
    timer = kSpawnInterval;
}

void AICarSprawner::onFrame()
{
    timer -= engine().time().deltaTime();
    if (timer > 0.0f)
        return;
    if (carsInScene() < kMaxCars)
        SprawnCar();
    timer = kSpawnInterval;
}

int AICarSprawner::carsInScene() const
{
    return static_cast<int>(scene().findAllWithTag(kCarTag).size());
}

// The car starts at the waypoint it is placed at, and its lane follows from that end: up the
// route from the first waypoint, down it from the last. Placed elsewhere it would first drive
// back across its whole route, or past the end at once.
void AICarSprawner::SprawnCar()
{
    SceneObject* route = waypoints.get();
    if (!route || route->childCount() == 0 || AICars.empty())
        return;
    Random& random = engine().random();
    const int end = random.range(0, 2);
    const int pick = random.range(0, static_cast<int>(AICars.size()));
    const SceneObject* model = AICars[static_cast<size_t>(pick)].get();
    if (!model)
        return;
    const int start = end == 0 ? 0 : static_cast<int>(route->childCount()) - 1;
    SceneObject& car = scene().instantiate(
        *model, route->child(static_cast<size_t>(start)).position(), model->rotation());
    if (AICarScript* driver = car.getBehaviour<AICarScript>()) {
        driver->waypoints = Ref<SceneObject>(route);
        driver->currentWaypoint = start;
        driver->isUp = end == 0;
    }
}
