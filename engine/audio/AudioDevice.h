#pragma once

#include <memory>
#include <string>

class AudioMixer;
class Log;

// The sound card: plays what the mixer mixes, pulling from it on the device's own thread.
class AudioDevice {
public:
    // Null with `error` set when there is no audio device (the game then plays silent).
    static std::unique_ptr<AudioDevice> open(AudioMixer& mixer, Log& log, std::string& error);
    virtual ~AudioDevice() = default;
};
