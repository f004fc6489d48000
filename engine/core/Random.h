#pragma once

#include <cstdint>
#include <random>

// The game's one random source. Seeded once (--seed) so that a run can be repeated.
class Random {
public:
    explicit Random(uint64_t seed = 1)
        : engine_(seed)
    { }
    void seed(uint64_t seed) { engine_.seed(seed); }

    // An integer from min up to, not including, max; min when max <= min.
    int range(int min, int max);
    // A float from min to max, both included.
    float range(float min, float max);
    // A float from 0 to 1, both included.
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};
