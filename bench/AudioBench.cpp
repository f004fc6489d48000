// Benchmarks of the mixer's device-thread side: one device buffer of a busy mix. The clips are
// made outside the timed loop; the benchmark checks the mix it timed was heard and limited.

#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/audio/SoundClip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// As the SDL device asks for it.
constexpr int kBufferFrames = 1024;

// `voices` looping voices over every clip of the library, at pitches off 1 so that every
// sample is interpolated, loud enough together for the limiter to work.
void BM_Mix(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    AudioMixer mixer;
    const std::vector<std::string>& names = ClipLibrary::names();
    for (int i = 0; i < voices; ++i) {
        const float pitch = 0.9f + 0.01f * static_cast<float>(i);
        mixer.play(SoundClip {names[static_cast<size_t>(i) % names.size()]}, true, pitch, 1.0f);
    }
    std::vector<float> buffer(2 * kBufferFrames);

    for (auto _ : state) {
        mixer.mix(buffer.data(), kBufferFrames);
        benchmark::DoNotOptimize(buffer.data());
    }

    float peak = 0.0f;
    for (float v : buffer)
        peak = std::max(peak, std::abs(v));
    if (mixer.voiceCount() != static_cast<size_t>(voices) || peak == 0.0f
        || peak > AudioMixer::kCeiling)
        state.SkipWithError("the voices were not all mixed, or the mix was not limited");
    state.SetItemsProcessed(state.iterations() * kBufferFrames);
}
BENCHMARK(BM_Mix)->ArgName("voices")->Arg(32);

} // namespace
