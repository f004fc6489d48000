#pragma once

#include <string>

// A sound, named in scene files; the audio backend makes the clip from its name.
struct SoundClip {
    std::string name;

    bool empty() const { return name.empty(); }
    bool operator==(const SoundClip&) const = default;
};
