#include "engine/audio/AudioEmitter.h"

#include "engine/Engine.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

AudioEmitter::AudioEmitter(const AudioEmitter& other)
    : Behaviour(other)
    , clip(other.clip)
    , loop(other.loop)
    , pitch(other.pitch)
    , volume(other.volume)
    , playOnAwake(other.playOnAwake)
{ }

AudioEmitter::~AudioEmitter()
{
    stop();
}

void AudioEmitter::play()
{
    if (mixer_)
        mixer_->stop(voice_);
    voice_ = start(clip, loop);
}

void AudioEmitter::stop()
{
    if (!mixer_)
        return;
    mixer_->stop(voice_);
    for (AudioMixer::Voice v : oneShotVoices_)
        mixer_->stop(v);
    voice_ = AudioMixer::kNoVoice;
    oneShotVoices_.clear();
}

bool AudioEmitter::isPlaying() const
{
    if (!mixer_)
        return false;
    return mixer_->playing(voice_)
        || std::any_of(oneShotVoices_.begin(), oneShotVoices_.end(),
            [this](AudioMixer::Voice v) { return mixer_->playing(v); });
}

void AudioEmitter::setPitch(float newPitch)
{
    pitch = newPitch;
    applySettings();
}

void AudioEmitter::playOneShot(const SoundClip& shot)
{
    lastOneShot_ = shot;
    ++oneShots_;
    // Finished one-shots are forgotten here, so a gun firing all game keeps a short list.
    if (mixer_)
        std::erase_if(oneShotVoices_, [this](AudioMixer::Voice v) { return !mixer_->playing(v); });
    if (const AudioMixer::Voice v = start(shot, false))
        oneShotVoices_.push_back(v);
}

void AudioEmitter::onLoaded()
{
    // A misspelt clip in a scene file would otherwise just be silence.
    if (!clip.empty() && !ClipLibrary::knows(clip.name))
        engine().log().write(
            "AudioEmitter: no sound named \"" + clip.name + "\" on " + object().name());
    if (playOnAwake)
        play();
}

void AudioEmitter::onFrame()
{
    if (pitch != appliedPitch_ || volume != appliedVolume_)
        applySettings();
}

void AudioEmitter::onDisabled()
{
    stop();
}

AudioMixer* AudioEmitter::mixer()
{
    // isActiveAndEnabled is also false for an emitter not attached to an object yet.
    if (!isActiveAndEnabled())
        return nullptr;
    if (!mixer_)
        mixer_ = &engine().audio();
    return mixer_;
}

AudioMixer::Voice AudioEmitter::start(const SoundClip& sound, bool looping)
{
    AudioMixer* m = mixer();
    if (!m)
        return AudioMixer::kNoVoice;
    // The sounds already playing take the current settings too, as the new one does.
    applySettings();
    return m->play(sound, looping, pitch, volume);
}

void AudioEmitter::applySettings()
{
    appliedPitch_ = pitch;
    appliedVolume_ = volume;
    if (!mixer_)
        return;
    mixer_->setPitch(voice_, pitch);
    mixer_->setVolume(voice_, volume);
    for (AudioMixer::Voice v : oneShotVoices_) {
        mixer_->setPitch(v, pitch);
        mixer_->setVolume(v, volume);
    }
}
