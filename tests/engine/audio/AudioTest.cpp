/*
 * Checks the made-up sounds, the mixer that adds them together, the emitters that play them in a
 * scene and the device that pulls the mix out. An emitter asks the engine's mixer for a voice, the
 * mixer reads samples from shared clips, and mix writes interleaved stereo frames. Time reaches
 * the voices in one of two ways: a test calls mix or advance itself, or an open device pulls from
 * its own thread and advance leaves them alone. Most tests take the first way and get exact
 * results, while the device tests have to wait for the thread.
 */
#include "TestWorld.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using Samples = AudioMixer::Samples;
constexpr double kRate = AudioMixer::kSampleRate;

// The mixer takes samples it can share but not change, so several voices may read one clip.
std::shared_ptr<const Samples> clipOf(Samples samples)
{
    return std::make_shared<const Samples>(std::move(samples));
}

// Each value tells its own index, so a mixed sample shows which position was read: in a ramp of
// 1000, 0.25 is sample 250. The last value is just short of 1.
Samples ramp(size_t length)
{
    Samples s(length);
    for (size_t i = 0; i < length; ++i)
        s[i] = static_cast<float>(i) / static_cast<float>(length);
    return s;
}

std::vector<float> mixFrames(AudioMixer& mixer, int frames)
{
    // Two values a frame, left then right. The filler lies far outside any real sample, so a value
    // that mix failed to write shows up in the checks.
    std::vector<float> out(2 * static_cast<size_t>(frames), -9.0f);
    mixer.mix(out.data(), frames);
    return out;
}

float largestStep(const Samples& s)
{
    // Stays 0 for fewer than two samples.
    float largest = 0.0f;
    for (size_t i = 1; i < s.size(); ++i)
        largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    return largest;
}

// Sums in double so that several seconds of small squares do not lose precision. The samples must
// not be empty, as the sum is divided by their number.
float rms(const Samples& s)
{
    double sum = 0.0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Polls instead of sleeping a fixed time: the device's thread runs when the machine lets it.
bool waitFor(const std::function<bool()>& done)
{
    // Only bounds a failing run: a condition already met returns at once, without a sleep.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ClipLibrary, EveryClipSoundsForAPlausibleLength)
{
    struct Case {
        const char* name;
        double minSeconds;
        double maxSeconds;
        bool loops;
    };
    // Also the full list of sounds: the last check compares these names with the library's own, so
    // a new sound needs a row here.
    const Case cases[] = {
        {"rifle shot", 1.0, 1.5, false},
        {"bolt open", 0.1, 0.6, false},
        {"bolt close", 0.1, 0.6, false},
        {"reload", 1.2, 2.0, false},
        {"bullet impact", 0.1, 0.6, false},
        {"flesh hit", 0.1, 0.4, false},
        {"city ambience", 5.0, 8.0, true},
        {"night ambience", 3.0, 8.0, true},
        {"menu music", 7.0, 10.0, true},
        {"train horn", 1.5, 2.5, false},
        {"helicopter", 1.0, 5.0, true},
        {"button click", 0.02, 0.2, false},
        {"distant shot", 0.8, 2.5, false},
        {"laser tone", 0.5, 2.0, true},
    };
    ClipLibrary library;
    std::set<std::string> named;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        named.insert(c.name);
        const auto clip = library.find(c.name);
        ASSERT_NE(clip, nullptr);
        const double seconds = static_cast<double>(clip->size()) / kRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        // Compares by magnitude, so a clip whose strongest swing is negative still reports its
        // true peak.
        const float peak = std::abs(*std::max_element(clip->begin(), clip->end(),
            [](float a, float b) { return std::abs(a) < std::abs(b); }));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 1.0f);
        // A single spike could pass the peak check in a clip that is otherwise silent; the average
        // level rules that out.
        EXPECT_GT(rms(*clip), 0.01f);
        EXPECT_TRUE(ClipLibrary::kindOf(c.name)) << "the mixer sets its level by kind";
        if (c.loops) {
            // Seamless: the step from the last sample round to the first is no bigger than
            // steps the clip takes anyway.
            EXPECT_LE(std::abs(clip->front() - clip->back()), largestStep(*clip));
        } else {
            // One-shots begin and end in silence, so they never click.
            EXPECT_LT(std::abs(clip->front()), 0.01f);
            EXPECT_LT(std::abs(clip->back()), 0.01f);
        }
    }
    // Compared as sets, so order does not matter and a difference either way fails. The two
    // iterators are paired, which relies on both names() calls referring to the same container.
    EXPECT_EQ(
        std::set<std::string>(ClipLibrary::names().begin(), ClipLibrary::names().end()), named);
}

TEST(ClipLibrary, ClipsAreSharedAndTheSameEveryTime)
{
    ClipLibrary library;
    for (const std::string& name : {std::string("rifle shot"), std::string("city ambience")}) {
        SCOPED_TRACE(name);
        // Compares pointers: asking twice must hand out the same clip. The next check compares
        // samples instead, so making a clip from scratch has to give the same sound each time.
        EXPECT_EQ(library.find(name), library.find(name));
        EXPECT_EQ(ClipLibrary::make(name), *library.find(name));
        EXPECT_TRUE(ClipLibrary::knows(name));
    }
    // The last of these differs from a real name only in its capitals: the lookup is
    // case-sensitive.
    for (const char* unknown : {"", "no such sound", "Rifle Shot"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(library.find(unknown), nullptr);
        EXPECT_FALSE(ClipLibrary::knows(unknown));
        EXPECT_TRUE(ClipLibrary::make(unknown).empty());
        EXPECT_FALSE(ClipLibrary::kindOf(unknown));
    }
}

// Made side by side on threads, a clip must still be the one made alone, made once however
// often it is named, and found afterwards without being made again.
TEST(ClipLibrary, PreparedClipsAreTheSameAsThoseMadeOnFirstUse)
{
    ClipLibrary library;
    // Repeats and unknown names are allowed in the list; the unknown ones are passed over.
    library.prepare({"rifle shot", "city ambience", "rifle shot", "", "no such sound"});
    for (const char* name : {"rifle shot", "city ambience"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(library.made(name));
        const std::shared_ptr<const Samples> prepared = library.find(name);
        ASSERT_NE(prepared, nullptr);
        // Compared by value with a clip made outside the library, so threads working side by side
        // must not have influenced each other's samples.
        EXPECT_EQ(ClipLibrary::make(name), *prepared);
        library.prepare({name});
        EXPECT_EQ(library.find(name), prepared) << "prepared again, it was made anew";
    }
    for (const char* notMade : {"menu music", "", "no such sound"})
        EXPECT_FALSE(library.made(notMade)) << notMade;
}

// Every sound a scene names, on objects active or not, is made before its behaviours load:
// neither the first frame nor the first shot waits for one. A sound no scene names is not made.
TEST(AudioMixer, ASceneLoadMakesTheClipsItsBehavioursName)
{
    TestWorld w;
    w.loadText(R"({"objects": [
        {"name": "radio", "components": [{"type": "AudioEmitter", "clip": "city ambience"}]},
        {"name": "yard", "active": false, "children": [{"name": "horn", "components": [
            {"type": "AudioEmitter", "clip": "train horn"}]}]}]})");
    for (const char* name : {"city ambience", "train horn"})
        EXPECT_TRUE(w.engine->audio().clipMade(name)) << name;
    // Guards against a load that simply makes every clip, which would also satisfy the checks
    // above.
    EXPECT_FALSE(w.engine->audio().clipMade("menu music"));
    EXPECT_EQ(w.engine->audio().voiceCount(), 0u) << "made, not played";
}

TEST(AudioMixer, SumsVoicesWithTheirVolumesAndTheMasterAndLimits)
{
    struct Case {
        const char* what;
        std::vector<float> volumes;
        float master;
        bool muted;
        float expected;
    };
    // Every voice plays a constant 0.5, so two at volumes 1 and 0.5 give 0.5 + 0.25 = 0.75. Three
    // at full volume would give 1.5 and are held at the ceiling. In the master row the sum of 1.0
    // is already over the ceiling, yet a full 0.25 is expected, so the master volume has to be
    // applied before the limiter.
    const Case cases[] = {
        {"one voice", {1.0f}, 1.0f, false, 0.5f},
        {"half volume", {0.5f}, 1.0f, false, 0.25f},
        {"two voices add", {1.0f, 0.5f}, 1.0f, false, 0.75f},
        {"too loud is held under full scale", {1.0f, 1.0f, 1.0f}, 1.0f, false,
            AudioMixer::kCeiling},
        {"master volume", {1.0f, 1.0f}, 0.25f, false, 0.25f},
        {"muted", {1.0f}, 1.0f, true, 0.0f},
        {"nothing playing", {}, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer mixer;
        mixer.setMasterVolume(c.master);
        mixer.setMuted(c.muted);
        for (float v : c.volumes)
            mixer.play(clipOf(Samples(1000, 0.5f)), false, 1.0f, v);
        // The very first frame counts too: the limiter may not let a loud start through before it
        // reacts.
        for (float sample : mixFrames(mixer, 64))
            EXPECT_FLOAT_EQ(sample, c.expected);
    }
}

TEST(AudioMixer, PitchStepsThroughTheClipAndSetsWhenItEnds)
{
    struct Case {
        float pitch;
        int framesToEnd;
        std::vector<float> firstFrames;
    };
    // The clip is a ramp of 1000 samples from 0 up; between samples the mixer interpolates.
    const Case cases[] = {
        {1.0f, 1000, {0.0f, 0.001f, 0.002f}},
        {2.0f, 500, {0.0f, 0.002f, 0.004f}},
        {0.5f, 2000, {0.0f, 0.0005f, 0.001f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        AudioMixer mixer;
        const AudioMixer::Voice v = mixer.play(clipOf(ramp(1000)), false, c.pitch, 1.0f);
        // These three frames and the framesToEnd - 4 below leave exactly one frame of the clip, so
        // the voice must still be playing after them and end within the next two.
        const std::vector<float> start = mixFrames(mixer, 3);
        for (size_t f = 0; f < c.firstFrames.size(); ++f) {
            EXPECT_NEAR(start[2 * f], c.firstFrames[f], 1e-6f);
            EXPECT_EQ(start[2 * f], start[2 * f + 1]);
        }
        mixFrames(mixer, c.framesToEnd - 4);
        EXPECT_TRUE(mixer.playing(v));
        const std::vector<float> last = mixFrames(mixer, 2);
        EXPECT_FALSE(mixer.playing(v));
        EXPECT_EQ(mixer.voiceCount(), 0u);
        // The frame after the clip's end is silent.
        EXPECT_GT(last[0], 0.4f);
        EXPECT_EQ(last[2], 0.0f);
    }
}

TEST(AudioMixer, LoopsWrapAndStopOrAPitchChangeTakeEffectAtOnce)
{
    AudioMixer mixer;
    const AudioMixer::Voice v = mixer.play(clipOf({0.1f, 0.2f, 0.3f, 0.4f}), true, 1.0f, 1.0f);
    const std::vector<float> looped = mixFrames(mixer, 6);
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (int f = 0; f < 6; ++f)
        EXPECT_FLOAT_EQ(looped[2 * f], expected[f]) << f;
    // Six frames through four samples leave the voice at index 2. The new pitch must go on from
    // there: 0.3 first, then two samples on, which wraps to 0.1.
    mixer.setPitch(v, 2.0f);
    const std::vector<float> faster = mixFrames(mixer, 2);
    EXPECT_FLOAT_EQ(faster[0], 0.3f);
    EXPECT_FLOAT_EQ(faster[2], 0.1f);
    mixFrames(mixer, 10000);
    EXPECT_TRUE(mixer.playing(v));
    mixer.stop(v);
    EXPECT_FALSE(mixer.playing(v));
    for (float sample : mixFrames(mixer, 8))
        EXPECT_EQ(sample, 0.0f);
}

TEST(AudioMixer, AdvanceMovesVoicesOnUnlessADevicePulls)
{
    struct Case {
        const char* what;
        bool loop;
        bool pulled;
        double seconds;
        bool playsAfter;
    };
    const double clipSeconds = 1000.0 / kRate;
    // The 100 s are far beyond the clip's 1000 samples. The loop survives them by wrapping, and
    // the pulled voice because advance must not move what a device thread is already moving.
    const Case cases[] = {
        {"not yet at its end", false, false, clipSeconds * 0.9, true},
        {"past its end", false, false, clipSeconds * 1.1, false},
        {"a loop goes round", true, false, 100.0, true},
        {"the device moves it, not advance", false, true, 100.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer mixer;
        mixer.setPulledByDevice(c.pulled);
        const AudioMixer::Voice v = mixer.play(clipOf(ramp(1000)), c.loop, 1.0f, 1.0f);
        mixer.advance(c.seconds);
        EXPECT_EQ(mixer.playing(v), c.playsAfter);
    }
    AudioMixer mixer;
    const AudioMixer::Voice v = mixer.play(clipOf(ramp(1000)), false, 2.0f, 1.0f);
    // At pitch 2 the clip ends after half its length, so 0.6 of it is enough here, where at pitch
    // 1 it would still be playing.
    mixer.advance(clipSeconds * 0.6);
    EXPECT_FALSE(mixer.playing(v)) << "pitch 2 ends in half the time";
}

TEST(AudioMixer, NothingToPlayGivesNoVoice)
{
    AudioMixer mixer;
    EXPECT_EQ(mixer.play(SoundClip {"no such sound"}, false, 1.0f, 1.0f), AudioMixer::kNoVoice);
    EXPECT_EQ(mixer.play(SoundClip {}, true, 1.0f, 1.0f), AudioMixer::kNoVoice);
    EXPECT_EQ(mixer.play(clipOf({}), true, 1.0f, 1.0f), AudioMixer::kNoVoice);
    EXPECT_EQ(mixer.play(nullptr, true, 1.0f, 1.0f), AudioMixer::kNoVoice);
    EXPECT_EQ(mixer.voiceCount(), 0u);
    // A name the library knows does get a voice, so the refusals above are not just the answer to
    // everything.
    EXPECT_NE(mixer.play(SoundClip {"button click"}, false, 1.0f, 1.0f), AudioMixer::kNoVoice);
}

// As the device pulls: its buffers are 1024 frames.
std::vector<float> mixInBlocks(AudioMixer& mixer, size_t frames)
{
    constexpr size_t kBlock = 1024;
    std::vector<float> out(2 * frames);
    // The offset is doubled because a frame is two values, and the last block may be short: 2500
    // frames go as 1024, 1024 and 452, the third starting at value 4096.
    for (size_t at = 0; at < frames; at += kBlock)
        mixer.mix(out.data() + 2 * at, static_cast<int>(std::min(kBlock, frames - at)));
    return out;
}

float peakOf(const std::vector<float>& s)
{
    float peak = 0.0f;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// A mission's loudest moment: the shot, its echoes, hits and the handling of the rifle, several
// of each at once, over the ambience and a helicopter.
TEST(AudioMixer, TheLoudestMomentStaysUnderFullScale)
{
    struct Sound {
        const char* name;
        int copies;
        bool loop;
    };
    // All copies start on the same frame, so equal sounds line up and add fully: three rifle shots
    // peak at three times one.
    const Sound moment[] = {
        {"rifle shot", 3, false},
        {"distant shot", 4, false},
        {"bullet impact", 4, false},
        {"bolt open", 2, false},
        {"train horn", 2, false},
        {"city ambience", 1, true},
        {"helicopter", 1, true},
    };
    constexpr size_t kFrames = AudioMixer::kSampleRate * 3 / 2;
    AudioMixer mixer;
    ClipLibrary library;
    // What the voices add up to before the limiter: the moment must be loud enough to need it.
    std::vector<float> summed(kFrames, 0.0f);
    for (const Sound& sound : moment) {
        const auto clip = library.find(sound.name);
        const float level = AudioMixer::levelOf(*ClipLibrary::kindOf(sound.name));
        for (int i = 0; i < sound.copies; ++i) {
            mixer.play(SoundClip {sound.name}, sound.loop, 1.0f, 1.0f);
            // Adds each clip once through and does not carry a loop round. That is enough, as the
            // sum only has to show that the level goes over full scale somewhere.
            for (size_t f = 0; f < std::min(kFrames, clip->size()); ++f)
                summed[f] += (*clip)[f] * level;
        }
    }
    ASSERT_GT(peakOf(summed), 1.0f) << "the moment would not clip anyway";
    const std::vector<float> mixed = mixInBlocks(mixer, kFrames);
    // -1 dB as a factor: 10 to the power of -0.05, about 0.891. The mix must peak between that and
    // 0.8 of it, about 0.713, which catches both a limiter that lets too much through and one that
    // ducks too hard.
    const float minus1dBFS = std::pow(10.0f, -1.0f / 20.0f);
    EXPECT_LE(peakOf(mixed), minus1dBFS);
    EXPECT_GT(peakOf(mixed), 0.8f * minus1dBFS) << "turned down more than it needed";
}

// The limiter only acts on what would go over: quiet sound, as an ambience alone, passes
// sample for sample at its kind's level, with no gain riding on it.
TEST(AudioMixer, AQuietLoopPassesUnchanged)
{
    ClipLibrary library;
    for (const char* name : {"city ambience", "night ambience", "menu music"}) {
        SCOPED_TRACE(name);
        const auto clip = library.find(name);
        const float level = AudioMixer::levelOf(*ClipLibrary::kindOf(name));
        AudioMixer mixer;
        mixer.play(SoundClip {name}, true, 1.0f, 1.0f);
        // One full pass of the clip, so each mixed frame can be compared with the sample of the
        // same index.
        const std::vector<float> mixed = mixInBlocks(mixer, clip->size());
        float worst = 0.0f;
        for (size_t f = 0; f < clip->size(); ++f)
            worst = std::max(worst, std::abs(mixed[2 * f] - (*clip)[f] * level));
        EXPECT_LT(worst, 1e-6f);
    }
}

// After a moment over the ceiling the quiet sound under it comes back smoothly, and in time.
TEST(AudioMixer, ALoudMomentDucksTheMixOnlyForAMoment)
{
    constexpr float kQuiet = 0.1f;
    // A twentieth of a second, long enough to fill several device blocks' worth of ducking while
    // the loop carries on below.
    constexpr size_t kLoudFrames = AudioMixer::kSampleRate / 20;
    AudioMixer mixer;
    mixer.play(clipOf(Samples(1000, kQuiet)), true, 1.0f, 1.0f);
    // The sum is 2.1, so the limiter has to bring the gain down to the ceiling divided by 2.1,
    // below a half.
    mixer.play(clipOf(Samples(kLoudFrames, 2.0f)), false, 1.0f, 1.0f);
    const std::vector<float> loud = mixInBlocks(mixer, kLoudFrames);
    for (float v : loud)
        ASSERT_NEAR(v, AudioMixer::kCeiling, 1e-6f);
    const std::vector<float> after = mixInBlocks(mixer, AudioMixer::kSampleRate);
    Samples left;
    for (size_t f = 0; f < after.size(); f += 2)
        left.push_back(after[f]);
    // On the first frame after the burst the gain must still be near its low value. With a ceiling
    // of at most about 0.89 that is around 0.42, which puts the quiet 0.1 at about 0.042, under
    // the 0.05 allowed.
    EXPECT_LT(left.front(), 0.5f * kQuiet) << "the gain came back at once: the mix pumps";
    // No two neighbouring samples may differ by more than 0.0001, so the gain has to climb over
    // many samples. The last check wants it back within 1 percent by the end of the second.
    EXPECT_LT(largestStep(left), 1e-3f * kQuiet) << "the gain came back with a jump";
    EXPECT_NEAR(left.back(), kQuiet, 0.01f * kQuiet) << "the gain did not come back";
}

// Makes a new object for every call and leaves the emitter silent until play. The object is handed
// out only to tests that need to switch it off, copy or destroy it.
AudioEmitter& emitter(TestWorld& w, const char* clip, bool loop, SceneObject** object = nullptr)
{
    SceneObject& o = w.scene().createObject("speaker");
    if (object)
        *object = &o;
    AudioEmitter& e = o.addBehaviour<AudioEmitter>();
    e.clip = SoundClip {clip};
    e.loop = loop;
    return e;
}

TEST(AudioEmitter, PlaysThroughTheEnginesMixerUntilPausedOrStopped)
{
    for (const bool byPause : {true, false}) {
        SCOPED_TRACE(byPause ? "pause" : "stop");
        TestWorld w;
        AudioMixer& mixer = w.engine->audio();
        AudioEmitter& e = emitter(w, "city ambience", true);
        EXPECT_FALSE(e.isPlaying());
        e.play();
        e.play();
        EXPECT_TRUE(e.isPlaying());
        EXPECT_EQ(mixer.voiceCount(), 1u) << "play again restarts, it does not add";
        // Longer than the clip, so it has gone round several times: a loop stops only when told
        // to.
        mixer.advance(60.0);
        EXPECT_TRUE(e.isPlaying());
        byPause ? e.pause() : e.stop();
        EXPECT_FALSE(e.isPlaying());
        EXPECT_EQ(mixer.voiceCount(), 0u);
        e.play();
        EXPECT_TRUE(e.isPlaying());
    }
}

TEST(AudioEmitter, AOneShotPlaysOverTheClipAndEnds)
{
    TestWorld w;
    AudioMixer& mixer = w.engine->audio();
    AudioEmitter& e = emitter(w, "", false);
    e.playOneShot(SoundClip {"bolt open"});
    EXPECT_EQ(e.oneShotCount(), 1);
    EXPECT_EQ(e.lastOneShot(), SoundClip {"bolt open"});
    EXPECT_TRUE(e.isPlaying());
    // The clip lasts 0.35 s, so it is still sounding after 0.1 s and over after 1.1 s.
    mixer.advance(0.1);
    EXPECT_TRUE(e.isPlaying());
    mixer.advance(1.0);
    EXPECT_FALSE(e.isPlaying());
    EXPECT_EQ(mixer.voiceCount(), 0u);

    e.clip = SoundClip {"city ambience"};
    e.loop = true;
    e.play();
    e.playOneShot(SoundClip {"rifle shot"});
    e.playOneShot(SoundClip {"rifle shot"});
    EXPECT_EQ(mixer.voiceCount(), 3u);
    e.play();
    EXPECT_EQ(mixer.voiceCount(), 3u) << "restarting the clip leaves the one-shots";
    // A rifle shot lasts at most 1.5 s, so both are over and only the looping clip is left.
    mixer.advance(2.0);
    EXPECT_EQ(mixer.voiceCount(), 1u);
    EXPECT_TRUE(e.isPlaying());
}

TEST(AudioEmitter, PitchReachesThePlayingSounds)
{
    // "bolt open" lasts 0.35 s: at pitch 2 it is over after 0.2 s, at pitch 1 it is not.
    struct Case {
        const char* how;
        std::function<void(TestWorld&, AudioEmitter&)> change;
        bool endsEarly;
    };
    const Case cases[] = {
        {"setPitch", [](TestWorld&, AudioEmitter& e) { e.setPitch(2.0f); }, true},
        {"the field, at the next frame",
            [](TestWorld& w, AudioEmitter& e) {
                // Writing the field alone does not touch a sound already playing; the emitter
                // passes it on in its next frame. setPitch does so at once, which is why that case
                // runs no frame.
                e.pitch = 2.0f;
                w.frames(1);
            },
            true},
        {"unchanged", [](TestWorld& w, AudioEmitter&) { w.frames(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TestWorld w;
        // Two emitters, so that the clip's own voice and a one-shot are each tested alone and
        // neither keeps isPlaying true for the other.
        AudioEmitter& clipEmitter = emitter(w, "bolt open", false);
        AudioEmitter& shotEmitter = emitter(w, "", false);
        clipEmitter.play();
        shotEmitter.playOneShot(SoundClip {"bolt open"});
        c.change(w, clipEmitter);
        c.change(w, shotEmitter);
        w.engine->audio().advance(0.2);
        EXPECT_EQ(clipEmitter.isPlaying(), !c.endsEarly);
        EXPECT_EQ(shotEmitter.isPlaying(), !c.endsEarly);
    }
}

TEST(AudioEmitter, StopsWhenItStopsBeingActiveAndEnabled)
{
    struct Case {
        const char* how;
        std::function<void(TestWorld&, SceneObject&, AudioEmitter&)> end;
    };
    const Case cases[] = {
        {"disabled", [](TestWorld&, SceneObject&, AudioEmitter& e) { e.setEnabled(false); }},
        {"object deactivated",
            [](TestWorld&, SceneObject& o, AudioEmitter&) { o.setActive(false); }},
        {"object destroyed",
            [](TestWorld& w, SceneObject& o, AudioEmitter&) {
                o.destroy();
                // Destruction takes effect with the frame, not within the call.
                w.frames(1);
            }},
        {"scene replaced",
            [](TestWorld& w, SceneObject&, AudioEmitter&) { w.engine->createScene("next"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TestWorld w;
        SceneObject* o = nullptr;
        AudioEmitter& e = emitter(w, "city ambience", true, &o);
        e.play();
        e.playOneShot(SoundClip {"train horn"});
        ASSERT_EQ(w.engine->audio().voiceCount(), 2u);
        c.end(w, *o, e);
        // Asks the mixer and not the emitter, which no longer exists in the cases that destroy the
        // object or replace the scene.
        EXPECT_EQ(w.engine->audio().voiceCount(), 0u);
    }
}

TEST(AudioEmitter, SilentWhereItCannotPlay)
{
    struct Case {
        const char* what;
        const char* clip;
        bool enabled;
        bool active;
    };
    const Case cases[] = {
        {"unknown clip", "no such sound", true, true},
        {"no clip", "", true, true},
        {"disabled", "city ambience", false, true},
        {"inactive object", "city ambience", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        SceneObject* o = nullptr;
        AudioEmitter& e = emitter(w, c.clip, true, &o);
        e.setEnabled(c.enabled);
        o->setActive(c.active);
        e.play();
        e.playOneShot(e.clip);
        EXPECT_FALSE(e.isPlaying());
        EXPECT_EQ(w.engine->audio().voiceCount(), 0u);
        // The request is counted even where no sound comes of it, so a test can tell that
        // something tried to play.
        EXPECT_EQ(e.oneShotCount(), 1);
    }

    // An emitter that was never added to an object has no scene or mixer to reach. Each call must
    // still return quietly, and the one-shot is counted as usual.
    AudioEmitter loose;
    loose.clip = SoundClip {"city ambience"};
    loose.play();
    loose.setPitch(2.0f);
    loose.playOneShot(SoundClip {"bolt close"});
    EXPECT_FALSE(loose.isPlaying());
    EXPECT_EQ(loose.oneShotCount(), 1);
    loose.stop();
}

TEST(AudioEmitter, AnUnknownClipIsReportedWhenLoaded)
{
    TestWorld w;
    w.loadText(R"({"objects": [{"name": "radio", "components": [
        {"type": "AudioEmitter", "clip": "no such sound", "playOnAwake": true}]}]})");
    // The report comes from loading alone and names the object, with no play call and no frame
    // needed.
    EXPECT_TRUE(w.logged("AudioEmitter: no sound named \"no such sound\" on radio"));
    EXPECT_EQ(w.engine->audio().voiceCount(), 0u);
}

TEST(AudioEmitter, PlayOnAwakeStartsWhenLoaded)
{
    for (const bool awake : {true, false}) {
        SCOPED_TRACE(awake);
        TestWorld w;
        w.loadText(std::string(R"({"objects": [{"name": "street", "components": [
            {"type": "AudioEmitter", "clip": "city ambience", "loop": true, "playOnAwake": )")
            + (awake ? "true" : "false") + "}]}]}");
        EXPECT_EQ(w.scene().findBehaviour<AudioEmitter>()->isPlaying(), awake);
        // Longer than a start-up delay would be: the silent one has not begun late, and the loop
        // is still sounding.
        w.seconds(1.0f);
        EXPECT_EQ(w.scene().findBehaviour<AudioEmitter>()->isPlaying(), awake);
    }
}

TEST(AudioEmitter, ACopyHasTheSettingsButNotTheSounds)
{
    TestWorld w;
    SceneObject* original = nullptr;
    AudioEmitter& e = emitter(w, "city ambience", true, &original);
    e.pitch = 1.5f;
    e.play();
    // Copied while the original sounds, because a copy that took over its voice would claim to be
    // playing and could stop a sound that is not its own.
    SceneObject& copy = w.scene().instantiate(*original, {0, 0, 0}, {1, 0, 0, 0});
    AudioEmitter& copied = *copy.getBehaviour<AudioEmitter>();
    EXPECT_EQ(copied.clip, e.clip);
    EXPECT_EQ(copied.pitch, 1.5f);
    EXPECT_FALSE(copied.isPlaying());
    copied.play();
    // The copy's own voice ends with it, and the one voice left belongs to the original.
    copy.destroy();
    w.frames(1);
    EXPECT_TRUE(e.isPlaying());
    EXPECT_EQ(w.engine->audio().voiceCount(), 1u);
}

// An environment variable for one test: later tests, and the programs they start, see the
// value from before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : name_(name)
    {
        // The old value is copied into a string, because the text getenv points to may change once
        // setenv runs.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was not set before is removed again and not left empty, since programs
        // can tell the two apart.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, and possibly while the first is still meant
    // to hold.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

std::unique_ptr<AudioDevice> openDevice(AudioMixer& mixer, Log& log)
{
    std::string error;
    std::unique_ptr<AudioDevice> device = AudioDevice::open(mixer, log, error);
    // Reports why opening failed but cannot end the calling test, so callers still assert on the
    // result before using it.
    EXPECT_NE(device, nullptr) << error;
    return device;
}

TEST(SdlAudioDevice, PullsTheMixerWhileOpen)
{
    Log log;
    log.setEcho(false);
    AudioMixer mixer;
    // Started before the device opens: 2205 frames take three of its 1024-frame buffers, so one
    // pull is not enough to finish the clip.
    const AudioMixer::Voice v = mixer.play(clipOf(Samples(2205, 0.5f)), false, 1.0f, 1.0f);
    // SDL reads the driver when its audio starts, so each test names its own.
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    // Declared after the log, the mixer and the variable, so on any way out the device closes
    // first, while what it uses still exists.
    std::unique_ptr<AudioDevice> device = openDevice(mixer, log);
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(log.lines().empty());
    // rfind with position 0 tests for a prefix only, and shows that the driver named above was
    // really taken.
    EXPECT_EQ(log.lines().back().rfind("audio: dummy", 0), 0u) << log.lines().back();
    EXPECT_TRUE(mixer.pulledByDevice());
    EXPECT_TRUE(waitFor([&] { return !mixer.playing(v); }))
        << "the device never mixed the clip to its end";
    // Closing has to hand the voices back to advance. If the mixer still thought itself pulled,
    // sounds would never end in a game without a device.
    device.reset();
    EXPECT_FALSE(mixer.pulledByDevice());
    const AudioMixer::Voice after = mixer.play(clipOf(Samples(100, 0.5f)), false, 1.0f, 1.0f);
    mixer.advance(1.0);
    EXPECT_FALSE(mixer.playing(after)) << "closed, the mixer moves on by advance again";
}

TEST(SdlAudioDevice, WhatItPlaysIsTheMix)
{
    // The process id keeps test runs going on at the same time from writing to one file.
    const std::string file = (std::filesystem::temp_directory_path()
        / ("longshot-audio-" + std::to_string(getpid()) + ".raw"))
                                 .string();
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv output("SDL_DISKAUDIOFILE", file);
    // The file goes however the test ends.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removal(
        &file, [](const std::string* f) {
            std::error_code ignored;
            std::filesystem::remove(*f, ignored);
        });
    Log log;
    log.setEcho(false);
    AudioMixer mixer;
    // Half volume on a constant 0.5 gives 0.25 throughout, a value that neither the raw clip nor
    // silence could produce.
    mixer.setMasterVolume(0.5f);
    mixer.play(clipOf(Samples(4, 0.5f)), true, 1.0f, 1.0f);
    std::unique_ptr<AudioDevice> device = openDevice(mixer, log);
    ASSERT_NE(device, nullptr);
    // SDL writes silence until the device is unpaused, so the mix starts after some zeros.
    constexpr size_t kValues = 4096 * 2;
    // Four times the values that are checked, in bytes, which leaves room for the silence at the
    // start.
    constexpr size_t kEnough = 4 * kValues * sizeof(float);
    EXPECT_TRUE(waitFor([&] {
        // The file may not exist yet on the first rounds. With an error code the size query
        // reports that instead of throwing, and the wait goes on.
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        return !ec && size >= kEnough;
    }));
    // Closed before reading, so that no more is being written while the file is measured and read.
    device.reset();
    std::ifstream in(file, std::ios::binary);
    std::vector<float> written(std::filesystem::file_size(file) / sizeof(float));
    in.read(reinterpret_cast<char*>(written.data()),
        static_cast<std::streamsize>(written.size() * sizeof(float)));
    const auto start
        = std::find_if(written.begin(), written.end(), [](float v) { return v != 0.0f; });
    // Makes sure enough values follow the silence before the loop below walks over them.
    ASSERT_GE(written.end() - start, static_cast<std::ptrdiff_t>(kValues));
    for (auto it = start; it != start + kValues; ++it)
        ASSERT_FLOAT_EQ(*it, 0.25f) << "value " << (it - written.begin());
}

} // namespace
