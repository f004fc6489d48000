#pragma once

#include "engine/SoundClip.h"

#include <cstdint>

// Mixes the sounds that are playing into one stereo stream. The game's side (play, stop,
// pitch) runs on the main thread; mix() may run on the audio device's thread.
class AudioMixer {
public:
    using Voice = uint32_t;
    static constexpr Voice kNoVoice = 0;

    Voice play(const SoundClip& clip, bool loop, float pitch, float volume);
    void stop(Voice voice);
    void setPitch(Voice voice, float pitch);
    bool playing(Voice voice) const;
};
