#pragma once

#include <cstdint>
#include <random>

// The game's one random source. Seeded once (--seed) so that a run can be repeated.
class Random {
public:
    explicit Random(uint64_t seed = 1)
        : engine_(seed)
    { }

    // An integer from min up to, not including, max; min when max <= min.
    int range(int min, int max);
    // A float from min to max, both included.
    float range(float min, float max);

private:
    std::mt19937_64 engine_;
};
