#include "engine/core/Random.h"

#include <sstream>

int Random::range(int min, int max)
{
    if (max <= min)
        return min;
    // Drawn by hand rather than with uniform_int_distribution, whose results differ between
    // standard libraries: a seeded run must give the same game everywhere.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(engine_() % span));
}

float Random::range(float min, float max)
{
    const double unit
        = static_cast<double>(engine_() >> 11) / static_cast<double>((1ull << 53) - 1);
    return static_cast<float>(min + (max - min) * unit);
}

std::string Random::state() const
{
    std::ostringstream out;
    out << engine_;
    return out.str();
}

bool Random::setState(std::string_view text)
{
    std::istringstream in {std::string(text)};
    std::mt19937_64 read;
    in >> read;
    if (in.fail() || !(in >> std::ws).eof())
        return false;
    engine_ = read;
    return true;
}
