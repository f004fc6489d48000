#pragma once

#include <optional>

class KeyValueStore;

// The stored full-screen setting as the window follows it: the window is set when the stored
// value changes, so that F11 still toggles the window for the run in between.
class StoredFullScreen {
public:
    explicit StoredFullScreen(const KeyValueStore& store);

    bool atStart() const { return stored_; }
    // What the window is to be set to when the stored setting changed since the last read.
    std::optional<bool> changed(const KeyValueStore& store);

private:
    bool stored_;
};

// How long a frame is held on screen at least: a frame of the engine's target rate, or of the
// stored cap when that is lower; 0 without a cap.
double frameSeconds(const KeyValueStore& store, int targetFrameRate);
