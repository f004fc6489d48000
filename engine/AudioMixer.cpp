/*
 * Produces no sound: play returns kNoVoice and playing reports false for every voice.
 */
#include "engine/AudioMixer.h"

AudioMixer::Voice AudioMixer::play(const SoundClip&, bool, float, float) { return kNoVoice; }
void AudioMixer::stop(Voice) {}
void AudioMixer::setPitch(Voice, float) {}
bool AudioMixer::playing(Voice) const { return false; }
