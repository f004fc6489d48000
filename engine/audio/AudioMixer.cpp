#include "engine/audio/AudioMixer.h"

#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this a clip is noise; below zero it would run backwards, which voices do not do.
constexpr float kMaxPitch = 16.0f;

float validPitch(float pitch)
{
    return std::clamp(pitch, 0.0f, kMaxPitch);
}
float validVolume(float volume)
{
    return std::max(volume, 0.0f);
}

} // namespace

AudioMixer::Voice AudioMixer::play(const SoundClip& clip, bool loop, float pitch, float volume)
{
    return play(clips_.find(clip.name), loop, pitch, volume);
}

AudioMixer::Voice AudioMixer::play(
    std::shared_ptr<const Samples> samples, bool loop, float pitch, float volume)
{
    if (!samples || samples->empty())
        return kNoVoice;
    std::lock_guard lock(mutex_);
    const Voice id = nextId();
    voices_.push_back(
        {id, std::move(samples), 0.0, validPitch(pitch), validVolume(volume), loop, false});
    return id;
}

void AudioMixer::stop(Voice voice)
{
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const VoiceState& v) { return v.id == voice; });
}

void AudioMixer::setPitch(Voice voice, float pitch)
{
    std::lock_guard lock(mutex_);
    if (VoiceState* v = find(voice))
        v->pitch = validPitch(pitch);
}

void AudioMixer::setVolume(Voice voice, float volume)
{
    std::lock_guard lock(mutex_);
    if (VoiceState* v = find(voice))
        v->volume = validVolume(volume);
}

bool AudioMixer::playing(Voice voice) const
{
    std::lock_guard lock(mutex_);
    return find(voice) != nullptr;
}

size_t AudioMixer::voiceCount() const
{
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioMixer::setMasterVolume(float volume)
{
    std::lock_guard lock(mutex_);
    masterVolume_ = validVolume(volume);
}

void AudioMixer::setMuted(bool muted)
{
    std::lock_guard lock(mutex_);
    muted_ = muted;
}

void AudioMixer::mix(float* stereoInterleaved, int frames)
{
    const int values = 2 * std::max(frames, 0);
    std::fill(stereoInterleaved, stereoInterleaved + values, 0.0f);
    std::lock_guard lock(mutex_);
    const float gain = muted_ ? 0.0f : masterVolume_;
    for (VoiceState& v : voices_)
        addVoice(v, stereoInterleaved, frames, gain);
    dropFinished();
    for (int i = 0; i < values; ++i)
        stereoInterleaved[i] = std::clamp(stereoInterleaved[i], -1.0f, 1.0f);
}

void AudioMixer::advance(double seconds)
{
    std::lock_guard lock(mutex_);
    if (pulled_ || seconds <= 0.0)
        return;
    for (VoiceState& v : voices_)
        moveOn(v, seconds * kSampleRate * v.pitch);
    dropFinished();
}

void AudioMixer::setPulledByDevice(bool pulled)
{
    std::lock_guard lock(mutex_);
    pulled_ = pulled;
}

bool AudioMixer::pulledByDevice() const
{
    std::lock_guard lock(mutex_);
    return pulled_;
}

AudioMixer::VoiceState* AudioMixer::find(Voice voice)
{
    auto it = std::find_if(
        voices_.begin(), voices_.end(), [voice](const VoiceState& v) { return v.id == voice; });
    return it == voices_.end() ? nullptr : &*it;
}

const AudioMixer::VoiceState* AudioMixer::find(Voice voice) const
{
    return const_cast<AudioMixer*>(this)->find(voice);
}

AudioMixer::Voice AudioMixer::nextId()
{
    // Ids wrap after four billion sounds; kNoVoice is never handed out.
    if (++lastId_ == kNoVoice)
        ++lastId_;
    return lastId_;
}

float AudioMixer::sampleAt(const VoiceState& v)
{
    // Linear interpolation: at pitches other than 1 the position falls between samples.
    const Samples& s = *v.samples;
    const size_t i = static_cast<size_t>(v.position);
    const float frac = static_cast<float>(v.position - static_cast<double>(i));
    const float next = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.0f);
    return s[i] + (next - s[i]) * frac;
}

void AudioMixer::moveOn(VoiceState& v, double samples)
{
    const double length = static_cast<double>(v.samples->size());
    v.position += samples;
    if (v.position < length)
        return;
    if (v.loop)
        v.position = std::fmod(v.position, length);
    else
        v.finished = true;
}

void AudioMixer::addVoice(VoiceState& v, float* stereo, int frames, float gain)
{
    const float level = v.volume * gain;
    for (int f = 0; f < frames && !v.finished; ++f) {
        const float s = sampleAt(v) * level;
        stereo[2 * f] += s;
        stereo[2 * f + 1] += s;
        moveOn(v, v.pitch);
    }
}

void AudioMixer::dropFinished()
{
    std::erase_if(voices_, [](const VoiceState& v) { return v.finished; });
}
