#pragma once

#include "engine/Behaviour.h"
#include "engine/ClassBuilder.h"
#include "engine/SoundClip.h"

// A sound source on an object. It keeps its playing state here; the audio backend mixes what
// is playing, and headless runs stay silent.
class AudioEmitter : public Behaviour {
public:
    static constexpr const char* kClassName = "AudioEmitter";
    static void reflect(ClassBuilder<AudioEmitter>& c)
    {
        c.field("clip", &AudioEmitter::clip)
            .field("loop", &AudioEmitter::loop)
            .field("pitch", &AudioEmitter::pitch)
            .field("volume", &AudioEmitter::volume)
            .field("playOnAwake", &AudioEmitter::playOnAwake);
    }

    SoundClip clip;
    bool loop = false;
    float pitch = 1.0f;
    float volume = 1.0f;
    bool playOnAwake = false;

    void play() { playing_ = true; }
    void pause() { playing_ = false; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // A clip played over whatever is playing; counted so that tests can see it was played.
    void playOneShot(const SoundClip& shot) { lastOneShot_ = shot; ++oneShots_; }
    int oneShotCount() const { return oneShots_; }
    const SoundClip& lastOneShot() const { return lastOneShot_; }

protected:
    void onLoaded() override
    {
        if (playOnAwake)
            play();
    }

private:
    bool playing_ = false;
    SoundClip lastOneShot_;
    int oneShots_ = 0;
};
