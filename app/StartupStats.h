#pragma once

#include <chrono>
#include <string>
#include <vector>

// The phases from the start of the program to its first frame shown, each in milliseconds, that
// --stats prints once that frame is up. A phase that runs beside the others (the first scene
// loads while the window opens) is marked so, and not added into the total.
class StartupStats {
public:
    using Clock = std::chrono::steady_clock;

    static double millisecondsBetween(Clock::time_point from, Clock::time_point to);

    explicit StartupStats(Clock::time_point started)
        : started_(started)
    { }

    void add(std::string phase, double milliseconds, bool alongside = false);
    // "startup: window 31.0 ms, ..., first frame 12.5 ms, to first frame 98.2 ms"
    std::string line(Clock::time_point firstFrameShown) const;
    void print(Clock::time_point firstFrameShown) const;

private:
    struct Phase {
        std::string name;
        double milliseconds;
        bool alongside;
    };
    Clock::time_point started_;
    std::vector<Phase> phases_;
};
