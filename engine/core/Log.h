#pragma once

#include <string>
#include <string_view>
#include <vector>

// The engine's diagnostic log: plain lines, kept for tests and echoed to stderr unless muted.
// Two levels: write() is for what a player or a maintainer should read on every run, debug()
// for the details of chasing a fault, dropped (neither kept nor echoed) unless verbose.
// Main thread only.
class Log {
public:
    void write(std::string_view line);
    void debug(std::string_view line);

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

    // Tests and benchmarks mute the echo; the lines are still kept.
    void setEcho(bool echo) { echo_ = echo; }
    // The command line's --verbose: debug lines are kept and echoed like the others.
    void setVerbose(bool verbose) { verbose_ = verbose; }
    bool verbose() const { return verbose_; }

private:
    std::vector<std::string> lines_;
    bool echo_ = true;
    bool verbose_ = false;
};
