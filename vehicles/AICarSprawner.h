#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <vector>

// Background traffic on one road: every couple of seconds, while fewer than kMaxCars objects
// tagged "AICar" are in the scene, it makes a car from one of its templates at one end of its
// route and hands it the route.
class AICarSprawner : public Behaviour {
public:
    static constexpr const char* kClassName = "AICarSprawner";
    static void reflect(ClassBuilder<AICarSprawner>& c);

    static constexpr const char* kCarTag = "AICar";
    static constexpr int kMaxCars = 5;
    // Seconds between spawn checks, and to the first one.
    static constexpr float kSpawnInterval = 2.0f;

    // The route handed to every car: its direct children are the waypoints, in driving order.
    Ref<SceneObject> waypoints;
    // Car templates: objects tagged "AICar" that carry an AICarScript.
    std::vector<Ref<SceneObject>> AICars;
    // Seconds to the next spawn check.
    float timer = kSpawnInterval;

    // Makes one car, at either end of the route.
    void SprawnCar();

protected:
    void onStarted() override;
    void onFrame() override;

private:
    int carsInScene() const;
};
