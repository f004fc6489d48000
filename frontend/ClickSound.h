#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

// The object that plays the button click sounds: buttons bind `play`. It is active exactly
// while sound effects are on (the settings panel hides and shows it, the mission controller
// hides it), and a hidden one is silent.
class ClickSound : public Behaviour {
public:
    static constexpr const char* kClassName = "ClickSound";
    static void reflect(ClassBuilder<ClickSound>& c);

    SoundClip clip;

    // The click is the engine's, not the scene's: a button that loads another scene is still
    // heard, and quick taps each sound over the one before.
    void play();
    // The voice of the last click played, kNoVoice before the first; for tests.
    AudioMixer::Voice lastClick() const { return lastClick_; }

protected:
    // In the menu nothing else hides the click on entry when effects are stored off.
    void onStarted() override;

private:
    AudioMixer::Voice lastClick_ = AudioMixer::kNoVoice;
};
