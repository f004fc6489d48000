#pragma once

#include "engine/scene/BehaviourClass.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

class Behaviour;

// An operation of a behaviour bound in a scene file, with its string arguments: what a button
// runs when it is tapped.
struct BoundCall {
    Ref<Behaviour> target;
    const BehaviourClass::Operation* op = nullptr;
    std::vector<std::string> args;

    // Runs it if the target still exists; false otherwise.
    bool run() const;
};
