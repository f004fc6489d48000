#pragma once

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/SoundClip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Mixes the sounds that are playing into one stereo stream. The game's side (play, stop,
// pitch) runs on the main thread; mix() runs on the audio device's thread while a device is
// open, and advance() stands in for it when none is, so that sounds end on time either way.
class AudioMixer {
public:
    using Voice = uint32_t;
    using Samples = std::vector<float>;
    static constexpr Voice kNoVoice = 0;
    // Of the stream and of every clip.
    static constexpr int kSampleRate = 44100;
    // The mix never goes above this (-1 dBFS): a limiter turns the whole mix down, for a
    // moment, when the voices together would.
    static constexpr float kCeiling = 0.891f;
    // How long the limiter takes to give back about two thirds of a reduction, in seconds:
    // long enough not to pump with each cycle of a loud sound, short enough not to duck the
    // ambience for long after a shot.
    static constexpr double kLimiterRelease = 0.15;

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The library's clip of that name (see ClipLibrary), at its kind's level times `volume`;
    // an empty or unknown name plays nothing and gives kNoVoice. pitch 2 plays twice as fast,
    // an octave up.
    Voice play(const SoundClip& clip, bool loop, float pitch, float volume);
    // Makes the library's clips of these names now (ClipLibrary::prepare), so that playing
    // them later costs no synthesis.
    void prepareClips(const std::vector<std::string>& names) { clips_.prepare(names); }
    bool clipMade(std::string_view name) const { return clips_.made(name); }
    // Mono samples at kSampleRate, at `volume` alone; null or empty plays nothing.
    Voice play(std::shared_ptr<const Samples> samples, bool loop, float pitch, float volume);
    // Unknown or finished voices are ignored: a voice may end on the device thread at any time.
    void stop(Voice voice);
    void setPitch(Voice voice, float pitch);
    void setVolume(Voice voice, float volume);
    // False once stopped or, for a clip that does not loop, past its end.
    bool playing(Voice voice) const;
    size_t voiceCount() const;

    void setMasterVolume(float volume);
    // Muted voices play on unheard, so sounds still end when they would.
    void setMuted(bool muted);

    // What a clip of that kind plays at before its voice's volume: the levels leave the
    // shot headroom, and keep the ambience and the music under what the player does.
    static float levelOf(ClipLibrary::Kind kind);

    // Writes `frames` stereo frames (left, right) of the sum of the voices, limited to
    // kCeiling, and moves the voices on; silence when nothing plays. Allocates nothing: the
    // device's thread calls it.
    void mix(float* stereoInterleaved, int frames);
    // Moves every voice on by `seconds` without mixing, for runs without a device. Does
    // nothing while a device pulls, which would move the voices twice.
    void advance(double seconds);
    // For device backends: set while a device's thread calls mix().
    void setPulledByDevice(bool pulled);
    bool pulledByDevice() const;

private:
    struct VoiceState {
        Voice id;
        std::shared_ptr<const Samples> samples;
        // In samples; fractional because pitch steps by fractions.
        double position = 0.0;
        float pitch = 1.0f;
        float volume = 1.0f;
        // The clip kind's level; 1 for raw samples.
        float level = 1.0f;
        bool loop = false;
        bool finished = false;
    };

    VoiceState* find(Voice voice);
    const VoiceState* find(Voice voice) const;
    Voice nextId();
    static float sampleAt(const VoiceState& v);
    static void moveOn(VoiceState& v, double samples);
    static void addVoice(VoiceState& v, float* stereo, int frames, float gain);
    Voice start(
        std::shared_ptr<const Samples> samples, bool loop, float pitch, float volume, float level);
    void dropFinished();
    void limit(float* stereo, int frames);

    // The game thread's only: clips are made before their voice reaches the device's thread.
    ClipLibrary clips_;
    mutable std::mutex mutex_;
    std::vector<VoiceState> voices_;
    Voice lastId_ = kNoVoice;
    float masterVolume_ = 1.0f;
    bool muted_ = false;
    bool pulled_ = false;
    // The limiter's gain now: below 1 after a loud moment, back to 1 over kLimiterRelease.
    float limiterGain_ = 1.0f;
};
