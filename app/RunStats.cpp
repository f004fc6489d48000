/*
 * Formats timing figures for the console. Startup collects named phases in the order they are
 * added and ends its line with the time from its start point to the first frame, while FrameTimes
 * gathers one number a frame and sums them up as a median and a 95th percentile.
 */
#include "app/RunStats.h"

#include <algorithm>
#include <cstdio>

namespace run_stats {

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Startup::add(std::string phase, double milliseconds, bool alongside)
{
    phases_.push_back({std::move(phase), milliseconds, alongside});
}

std::string Startup::line(Clock::time_point firstFrameShown) const
{
    std::string text = "startup:";
    char figure[64];
    for (const Phase& p : phases_) {
        std::snprintf(figure, sizeof figure, " %.1f ms%s,", p.milliseconds,
            p.alongside ? " (alongside)" : "");
        text += " ";
        text += p.name;
        text += figure;
    }
    // Measured from the clock, not summed from the phases, so phases that overlap cannot inflate
    // it.
    std::snprintf(figure, sizeof figure, " to first frame %.1f ms",
        millisecondsBetween(started_, firstFrameShown));
    text += figure;
    return text;
}

void Startup::print(Clock::time_point firstFrameShown) const
{
    std::printf("%s\n", line(firstFrameShown).c_str());
    // Read by whoever times the start from outside, as soon as it is said.
    std::fflush(stdout);
}

void FrameTimes::print(int draws)
{
    if (times_.empty()) {
        std::printf("stats: no frames\n");
        return;
    }
    // Sorts the stored times in place, so the order of the frames is lost after this.
    std::sort(times_.begin(), times_.end());
    // With an even count this is the upper of the two middle values: 4 frames give index 2.
    const double median = times_[times_.size() / 2];
    // 200 frames give index 190; a single frame gives index 0.
    const double p95 = times_[std::min(times_.size() - 1, times_.size() * 95 / 100)];
    std::printf("stats: frames=%zu median=%.2f ms p95=%.2f ms draws=%d\n", times_.size(), median,
        p95, draws);
}

} // namespace run_stats
