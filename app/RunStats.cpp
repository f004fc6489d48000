#include "app/RunStats.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string milliseconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return text;
}

std::string series(const RunStats::Series& s)
{
    std::string text = "median=";
    text += milliseconds(s.median());
    text += " p95=";
    text += milliseconds(s.p95());
    text += " max=";
    text += milliseconds(s.max());
    text += " ms";
    return text;
}

} // namespace

double RunStats::Series::at(int percent) const
{
    if (values_.empty())
        return 0.0;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const size_t index
        = std::min(sorted.size() - 1, sorted.size() * static_cast<size_t>(percent) / 100);
    return sorted[index];
}

void RunStats::addFrame(const Engine& engine, double wholeMs)
{
    const Engine::FrameCost& cost = engine.lastFrameCost();
    logic_.add((cost.seconds - cost.physicsSeconds) * 1000.0);
    physics_.add(cost.physicsSeconds * 1000.0);
    if (wholeMs >= 0.0)
        whole_.add(wholeMs);
}

std::string RunStats::line() const
{
    if (logic_.empty())
        return "stats: no frames";
    std::string text = "stats: frames=";
    text += std::to_string(logic_.size());
    if (!whole_.empty()) {
        text += " median=";
        text += milliseconds(whole_.median());
        text += " ms p95=";
        text += milliseconds(whole_.p95());
        text += " ms";
    }
    for (const std::string& field : fields_) {
        text += ' ';
        text += field;
    }
    text += " logic ";
    text += series(logic_);
    text += " physics ";
    text += series(physics_);
    return text;
}
