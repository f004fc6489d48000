#pragma once

#include <chrono>
#include <string>
#include <vector>

// The figures --stats prints, in one place for every kind of run: the start-up phases once the
// first frame is shown, and the frame times at exit.
namespace run_stats {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to);

// The phases from the start of the program to its first frame shown, each in milliseconds.
// A phase that runs beside the others (the first scene loads while the window opens) is marked
// so, and not added into the total.
class Startup {
public:
    explicit Startup(Clock::time_point started)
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

// Frame times in milliseconds: the work of a frame, without the wait that paces it.
class FrameTimes {
public:
    void add(double milliseconds) { times_.push_back(milliseconds); }
    void print(int draws);

private:
    std::vector<double> times_;
};

} // namespace run_stats
