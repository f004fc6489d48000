#include "engine/audio/AudioMixer.h"

#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <cassert>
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

struct KindLevel {
    ClipLibrary::Kind kind;
    float level;
};

// The shot, the loudest clip, peaks at -6.5 dBFS on its own; the ambience stays some 18 dB
// under the shot, as it sounded before levels, and the music under the menu's clicks.
constexpr KindLevel kKindLevels[] = {
    {ClipLibrary::Kind::Shot, 0.5f},
    {ClipLibrary::Kind::Impact, 0.45f},
    {ClipLibrary::Kind::Voice, 0.4f},
    {ClipLibrary::Kind::Handling, 0.4f},
    {ClipLibrary::Kind::Interface, 0.4f},
    {ClipLibrary::Kind::Ambience, 0.5f},
    {ClipLibrary::Kind::Music, 0.35f},
};

// The share of the way back to full gain the limiter goes each frame.
const float kReleaseStep = static_cast<float>(
    1.0 - std::exp(-1.0 / (AudioMixer::kLimiterRelease * AudioMixer::kSampleRate)));

} // namespace

AudioMixer::Voice AudioMixer::play(const SoundClip& clip, bool loop, float pitch, float volume)
{
    std::shared_ptr<const Samples> samples = clips_.find(clip.name);
    if (!samples)
        return kNoVoice;
    const std::optional<ClipLibrary::Kind> kind = ClipLibrary::kindOf(clip.name);
    assert(kind && "every clip of ClipLibrary needs a row in its kKinds table");
    return start(std::move(samples), loop, pitch, volume, kind ? levelOf(*kind) : 1.0f);
}

AudioMixer::Voice AudioMixer::play(
    std::shared_ptr<const Samples> samples, bool loop, float pitch, float volume)
{
    return start(std::move(samples), loop, pitch, volume, 1.0f);
}

AudioMixer::Voice AudioMixer::start(
    std::shared_ptr<const Samples> samples, bool loop, float pitch, float volume, float level)
{
    if (!samples || samples->empty())
        return kNoVoice;
    std::lock_guard lock(mutex_);
    const Voice id = nextId();
    voices_.push_back(
        {id, std::move(samples), 0.0, validPitch(pitch), validVolume(volume), level, loop, false});
    return id;
}

float AudioMixer::levelOf(ClipLibrary::Kind kind)
{
    const auto it = std::find_if(std::begin(kKindLevels), std::end(kKindLevels),
        [kind](const KindLevel& k) { return k.kind == kind; });
    assert(it != std::end(kKindLevels) && "every clip kind needs a level in kKindLevels");
    return it->level;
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
    limit(stereoInterleaved, frames);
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
    const float level = v.volume * v.level * gain;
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

// A peak limiter without look-ahead, one gain for both channels so the image stays put. The
// gain drops at once to what keeps the frame at kCeiling, so nothing ever goes over, and comes
// back smoothly; a mix that stays under the ceiling passes untouched.
void AudioMixer::limit(float* stereo, int frames)
{
    for (int f = 0; f < frames; ++f) {
        float& left = stereo[2 * f];
        float& right = stereo[2 * f + 1];
        const float peak = std::max(std::abs(left), std::abs(right));
        const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
        if (needed < limiterGain_)
            limiterGain_ = needed;
        else
            limiterGain_ += (needed - limiterGain_) * kReleaseStep;
        // The gain holds the ceiling up to the last bit of rounding, which the clamp takes.
        left = std::clamp(left * limiterGain_, -kCeiling, kCeiling);
        right = std::clamp(right * limiterGain_, -kCeiling, kCeiling);
    }
}
