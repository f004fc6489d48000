/*
 * Collects the named phases of the start and prints them on one line, closed by the whole time up
 * to the first frame shown. Phases appear in the order they were added.
 */
#include "app/StartupStats.h"

#include <cstdio>

double StartupStats::millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void StartupStats::add(std::string phase, double milliseconds, bool alongside)
{
    phases_.push_back({std::move(phase), milliseconds, alongside});
}

std::string StartupStats::line(Clock::time_point firstFrameShown) const
{
    std::string text = "startup:";
    char figure[64];
    for (const Phase& p : phases_) {
        // Only the figure goes through the fixed buffer; the name is appended on its own, so its
        // length is not cut.
        std::snprintf(figure, sizeof figure, " %.1f ms%s,", p.milliseconds,
            p.alongside ? " (alongside)" : "");
        text += " ";
        text += p.name;
        text += figure;
    }
    // Taken from the two time points, so it also covers time that no phase accounts for.
    std::snprintf(figure, sizeof figure, " to first frame %.1f ms",
        millisecondsBetween(started_, firstFrameShown));
    text += figure;
    return text;
}

void StartupStats::print(Clock::time_point firstFrameShown) const
{
    std::printf("%s\n", line(firstFrameShown).c_str());
    // Read by whoever times the start from outside, as soon as it is said.
    std::fflush(stdout);
}
