#pragma once

#include "app/StateHash.h"
#include "core/Shot.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

class Engine;
class GameController;
class KeyValueStore;

// What a run came to, watched frame by frame: the mission's result as the last mission
// controller seen shows it, its shots, and the state hash over every frame. Its line is
//   result: <MissionText or NONE> detail=<...> stage=<s> kills=<n> coins=<c> lives=<l> hash=<h>
class RunResult {
public:
    // After frame number `frame` has run.
    void afterFrame(long frame, Engine& engine);
    bool hasResult() const { return mission_ != "NONE"; }
    std::string line(int stage, KeyValueStore& store) const;
    // The mission's shots in the order the bullets landed, as its scene last logged them.
    const std::vector<Shot>& shots() const { return shots_; }

private:
    void observe(Engine& engine);

    // Kept from the last mission controller seen, so that the line stays right after a result
    // button has already taken the game back to the menu.
    std::string mission_ = "NONE";
    std::string detail_;
    int kills_ = 0;
    std::vector<Shot> shots_;
    // Found once per scene; empty again when its scene goes.
    Ref<GameController> controller_;
    StateHash hash_;
};
