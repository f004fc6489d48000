#pragma once

#include "core/Shot.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <vector>

class Scene;

// Every shot of the mission, in the order the bullets ended their flight: the bullets write
// it, the result panel, the firing range and the headless run read it. A scene service, so it
// is the mission's own and goes with its scene.
class ShotLog : public Behaviour {
public:
    static constexpr const char* kClassName = "ShotLog";
    static void reflect(ClassBuilder<ShotLog>&) { }

    // The scene's log, made on first use.
    static ShotLog& of(Scene& scene);

    std::vector<Shot> shots;
};
