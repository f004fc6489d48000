/*
 * Opening audio always fails here: the mixer is left untouched, error says why, and the result is
 * null.
 */
#include "engine/AudioDevice.h"

std::unique_ptr<AudioDevice> AudioDevice::open(AudioMixer&, Log&, std::string& error)
{
    error = "no audio device in this build";
    return nullptr;
}
