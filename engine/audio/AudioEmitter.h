#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <vector>

// A sound source on an object, played through its engine's mixer (headless runs move the
// mixer on without a sound card, so sounds still end on time). Only an active and enabled
// emitter plays; when it stops being one, or is destroyed, its sounds stop.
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

    AudioEmitter() = default;
    // A copy has the original's settings but none of its sounds.
    AudioEmitter(const AudioEmitter& other);
    ~AudioEmitter() override;

    SoundClip clip;
    bool loop = false;
    // Set directly, pitch and volume reach the playing sounds at the next frame; setPitch at once.
    float pitch = 1.0f;
    float volume = 1.0f;
    bool playOnAwake = false;

    // Starts the clip from its beginning, cutting it off if it was playing; one-shots go on.
    void play();
    // Stop and pause both silence the clip and the one-shots; play starts again from the top.
    void pause() { stop(); }
    void stop();
    // Whether the clip or any one-shot is still sounding.
    bool isPlaying() const;
    void setPitch(float newPitch);
    // A clip played over whatever is playing, never looping; counted so that tests can see it
    // was asked for, even when nothing could play it.
    void playOneShot(const SoundClip& shot);
    int oneShotCount() const { return oneShots_; }
    const SoundClip& lastOneShot() const { return lastOneShot_; }

protected:
    void onLoaded() override;
    void onFrame() override;
    void onDisabled() override;

private:
    // Null until the emitter first plays on an object in a scene.
    AudioMixer* mixer();
    AudioMixer::Voice start(const SoundClip& sound, bool looping);
    void applySettings();

    AudioMixer* mixer_ = nullptr;
    AudioMixer::Voice voice_ = AudioMixer::kNoVoice;
    std::vector<AudioMixer::Voice> oneShotVoices_;
    float appliedPitch_ = 1.0f;
    float appliedVolume_ = 1.0f;
    SoundClip lastOneShot_;
    int oneShots_ = 0;
};
