#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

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

    // The source's whole state as text, and back: a run recorded from the middle of a session
    // plays again from where the source stood, without reseeding it.
    std::string state() const;
    // False, and the state kept, when `text` is not one that state() gives.
    bool setState(std::string_view text);

private:
    std::mt19937_64 engine_;
};
