#pragma once

#include <string>
#include <vector>

class Engine;

// The figures of a run that --stats prints at its end, as one line:
//   stats: frames=<n> [median=<ms> ms p95=<ms> ms] [<field>...] logic <series> physics <series>
// where a series is "median=<ms> p95=<ms> max=<ms> ms". The whole frame's median and p95 are
// there when the run timed whole frames (the window's, with drawing); logic is the engine's
// frame without the physics world's steps, physics those steps. A run adds what else it knows
// (the draws of its last frame, say) as fields.
class RunStats {
public:
    // Milliseconds, one a frame.
    class Series {
    public:
        void add(double ms) { values_.push_back(ms); }
        bool empty() const { return values_.empty(); }
        size_t size() const { return values_.size(); }
        double median() const { return at(50); }
        double p95() const { return at(95); }
        double max() const { return at(100); }

    private:
        // The value `percent` of the way up the sorted values.
        double at(int percent) const;
        std::vector<double> values_;
    };

    // The engine's last frame, after it ran; wholeMs is the whole frame as the run timed it, or
    // negative when the engine's frame is all there is.
    void addFrame(const Engine& engine, double wholeMs = -1.0);
    void addField(std::string field) { fields_.push_back(std::move(field)); }
    std::string line() const;

    const Series& logic() const { return logic_; }
    const Series& physics() const { return physics_; }

private:
    Series whole_;
    Series logic_;
    Series physics_;
    std::vector<std::string> fields_;
};
