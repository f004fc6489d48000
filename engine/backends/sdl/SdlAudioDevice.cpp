#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <string>

namespace {

// 1024 frames is 23 ms at 44.1 kHz: late enough for a busy frame, early enough for a shot.
constexpr Uint16 kBufferFrames = 1024;

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice(AudioMixer& mixer, SDL_AudioDeviceID id)
        : mixer_(mixer)
        , id_(id)
    {
        mixer_.setPulledByDevice(true);
        SDL_PauseAudioDevice(id_, 0);
    }

    ~SdlAudioDevice() override
    {
        // Closing waits for a callback in progress, so the mixer is no longer pulled after it.
        SDL_CloseAudioDevice(id_);
        mixer_.setPulledByDevice(false);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // On SDL's audio thread.
    static void SDLCALL pull(void* mixer, Uint8* stream, int bytes)
    {
        const int frames = bytes / static_cast<int>(2 * sizeof(float));
        static_cast<AudioMixer*>(mixer)->mix(reinterpret_cast<float*>(stream), frames);
    }

private:
    AudioMixer& mixer_;
    SDL_AudioDeviceID id_;
};

} // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(AudioMixer& mixer, Log& log, std::string& error)
{
    // Counted by SDL: the window's own SDL_Init and this one each undo only themselves.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wanted {};
    wanted.freq = AudioMixer::kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlAudioDevice::pull;
    wanted.userdata = &mixer;
    // No changes allowed: SDL converts to whatever the card wants, and the mixer stays simple.
    SDL_AudioSpec obtained {};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    log.write(std::string("audio: ") + (driver ? driver : "?") + ", "
        + std::to_string(obtained.freq) + " Hz");
    return std::make_unique<SdlAudioDevice>(mixer, id);
}
