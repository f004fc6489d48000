#pragma once

#include <string>
#include <string_view>
#include <vector>

// The engine's diagnostic log: plain lines, kept for tests and echoed to stderr unless muted.
// Main thread only.
class Log {
public:
    void write(std::string_view line);

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

    // Tests and benchmarks mute the echo; the lines are still kept.
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<std::string> lines_;
    bool echo_ = true;
};
