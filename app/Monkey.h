#pragma once

#include "engine/input/Key.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <random>
#include <vector>

class Engine;

// A player that presses whatever is on screen at random, to shake out what no planned play
// reaches: taps on every button of every open panel and of the touch controls, drags on the
// aiming pad, the zoom slider moved to and fro, touches anywhere, and keys held for a moment.
// Through the same inputs a person uses, in whole pixels. Its choices come from its own random
// source, seeded with the run's seed, and from what the scene shows: the same seed and scene
// play the same run.
class Monkey {
public:
    explicit Monkey(uint64_t seed)
        : random_(seed)
    { }

    // Before every frame: moves and lifts the fingers and keys it holds, then perhaps starts
    // one more.
    void beforeFrame(Engine& engine);

private:
    // A finger on the screen: it moves by `step` every frame and lifts when `framesLeft` runs
    // out.
    struct Finger {
        long id;
        glm::vec2 at;
        glm::vec2 step;
        int framesLeft;
    };
    struct HeldKey {
        Key key;
        int framesLeft;
    };

    void carryOn(Engine& engine);
    void startSomething(Engine& engine);
    bool tapButton(Engine& engine);
    bool dragPad(Engine& engine);
    bool slideZoom(Engine& engine);
    void touchAnywhere(Engine& engine);
    void pressKey(Engine& engine);
    void putDown(Engine& engine, const glm::vec2& at, const glm::vec2& step, int frames);
    // A whole number in [0, n).
    int below(int n);
    // A whole number in [from, to].
    int between(int from, int to) { return from + below(to - from + 1); }

    std::mt19937_64 random_;
    std::vector<Finger> fingers_;
    std::vector<HeldKey> keys_;
    // Apart from the other players' fingers.
    long nextFinger_ = 50000;
};
