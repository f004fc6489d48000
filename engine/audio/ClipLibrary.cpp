/*
 * Synthesises the sound clips by name as mono float samples at the mixer's rate, with nothing
 * loaded from disk. A name leads through kRecipes to a function that fills a buffer sample by
 * sample from the small generators, filters and envelopes above it. One-shots finish in
 * finishOneShot, which fades both ends; loops are built so that their ends meet, and are only
 * normalized. find makes a clip on first use and keeps it in made_, while prepare fills the same
 * map ahead of time on several threads. That works because a recipe touches nothing but its own
 * locals and constants.
 */
#include "engine/audio/ClipLibrary.h"

#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>

namespace {

using Samples = ClipLibrary::Samples;

constexpr float kRate = static_cast<float>(AudioMixer::kSampleRate);
constexpr float kTwoPi = 6.28318530718f;

// Rounds to the nearest frame: 0.0005 s is 22.05 frames and gives 22. Seconds must not be
// negative, since the result is unsigned.
size_t framesOf(float seconds)
{
    return static_cast<size_t>(seconds * kRate + 0.5f);
}
float timeOf(size_t frame)
{
    return static_cast<float>(frame) / kRate;
}
// Equal temperament around note 69 at 440 Hz, so 57, an octave lower, gives 220 Hz.
float midiHz(int note)
{
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}
// Takes the phase straight from t, which is right only while hz stays constant; a changing
// frequency needs Sweep.
float sine(float hz, float t)
{
    return std::sin(kTwoPi * hz * t);
}

// Starts at 1 and is down to about 0.37 after tau seconds. It never quite reaches zero, so a clip
// still needs a fade at its end.
float decay(float t, float tau)
{
    return std::exp(-t / tau);
}
// A straight rise from 0 at t = 0 to 1 at `rise`, then flat; `rise` must be above zero.
float attack(float t, float rise)
{
    return std::min(t / rise, 1.0f);
}
// Falls to zero at `length`, over the last `fall` seconds.
float release(float t, float length, float fall)
{
    return std::clamp((length - t) / fall, 0.0f, 1.0f);
}
// Zero at both ends, so that a burst starts and stops without a click.
float window(float t, float length)
{
    // The clamp keeps times past `length` at zero instead of starting another hump; chirp relies
    // on this for the silence between its pulses.
    return std::pow(std::sin(3.14159265f * std::clamp(t / length, 0.0f, 1.0f)), 2.0f);
}

// White noise in [-1, 1] from a fixed seed: a clip must be the same on every run.
class Noise {
public:
    // Xorshift would stay at zero for ever if it began there, so the lowest bit is forced on. An
    // even seed therefore gives the same run as the odd number after it.
    explicit Noise(uint32_t seed)
        : state_(seed | 1u)
    { }
    float operator()()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The top 24 bits fit a float exactly. They run from 0 to 16777215, which scales to -1 up
        // to just under 1.
        return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    uint32_t state_;
};

// A one-pole filter: each call moves the output by a fixed share of its distance to the input. It
// remembers its last output, so each signal needs its own instance, called once per sample and in
// order.
class LowPass {
public:
    explicit LowPass(float cutoffHz)
        : a_(1.0f - std::exp(-kTwoPi * cutoffHz / kRate))
    { }
    float operator()(float x) { return y_ += a_ * (x - y_); }

private:
    float a_;
    float y_ = 0.0f;
};

// Noise between two cut-offs: what a low-pass keeps minus what a lower one keeps.
class BandNoise {
public:
    BandNoise(uint32_t seed, float lowHz, float highHz)
        : noise_(seed)
        , high_(highHz)
        , low_(lowHz)
    { }
    float operator()()
    {
        // One draw feeds both filters; the subtraction works only because they see the same
        // signal.
        const float x = high_(noise_());
        return x - low_(x);
    }

private:
    Noise noise_;
    LowPass high_;
    LowPass low_;
};

// A sine whose frequency may change every sample (a falling thump).
class Sweep {
public:
    float operator()(float hz)
    {
        // Adds up phase in cycles, so a new frequency carries on from where the wave is. Computing
        // sin(hz * t) with a changing hz would make the phase jump.
        phase_ += hz / kRate;
        // Keeping the phase within one cycle stops the float from losing precision as the clip
        // goes on.
        phase_ -= std::floor(phase_);
        return std::sin(kTwoPi * phase_);
    }

private:
    float phase_ = 0.0f;
};

// Scales up or down so that the largest absolute sample lands on `peak`. A silent or empty buffer
// is left alone, which also avoids dividing by zero.
void normalize(Samples& s, float peak)
{
    float loudest = 0.0f;
    for (float v : s)
        loudest = std::max(loudest, std::abs(v));
    if (loudest > 0.0f)
        for (float& v : s)
            v *= peak / loudest;
}

// One-shots start and end at silence, so that starting or finishing one never clicks.
Samples finishOneShot(Samples s, float peak)
{
    // 22 samples in and 1323 out: short enough at the start to keep an attack sharp, longer at the
    // end for tails that are still sounding. A clip shorter than either fade is handled by the
    // bounds.
    const size_t in = framesOf(0.0005f);
    const size_t out = std::min(framesOf(0.03f), s.size());
    for (size_t i = 0; i < in && i < s.size(); ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    // Comes after the fades, since they may lower the loudest sample and the peak would then fall
    // short.
    normalize(s, peak);
    return s;
}

// Mixes `part` in on top of what is there; whatever would run past the end of `to` is dropped.
void addAt(Samples& to, float atSeconds, const Samples& part, float level)
{
    const size_t start = framesOf(atSeconds);
    for (size_t i = 0; i < part.size() && start + i < to.size(); ++i)
        to[start + i] += level * part[i];
}

// For loops: what runs past the end comes in again at the start.
void addWrapped(Samples& to, float atSeconds, const Samples& part, float level)
{
    const size_t start = framesOf(atSeconds);
    // The modulo needs a `to` that is not empty.
    for (size_t i = 0; i < part.size(); ++i)
        to[(start + i) % to.size()] += level * part[i];
}

// `length` samples of noise from `next` that run on from their end into their start. The noise
// is made longer and the extra stretch is cross-faded over the start; the weights keep equal
// power because the two stretches are unrelated. The filters settle before anything is kept.
template <class Next>
Samples loopingNoise(size_t length, Next next)
{
    // Half a second of overlap, or the whole loop if that is shorter, so raw[length + i] stays
    // inside the buffer.
    const size_t fade = std::min(framesOf(0.5f), length);
    for (size_t i = 0; i < framesOf(0.25f); ++i)
        next();
    Samples raw(length + fade);
    for (float& v : raw)
        v = next();
    Samples loop(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
    // At i = 0 the weights are 0 and 1, so loop[0] is raw[length], the very sample that followed
    // the loop's last one. By the end of the fade the start's own noise has taken over, and sin² +
    // cos² = 1 holds the power level.
    for (size_t i = 0; i < fade; ++i) {
        const float w = 1.5707963f * static_cast<float>(i) / static_cast<float>(fade);
        loop[i] = raw[i] * std::sin(w) + raw[length + i] * std::cos(w);
    }
    return loop;
}

// A metallic click: a tick of noise and a few inharmonic partials ringing for a moment.
Samples metalClick(float pitch, uint32_t seed)
{
    constexpr float kRatios[] = {1.0f, 1.52f, 2.26f, 3.07f};
    Samples s(framesOf(0.06f));
    Noise noise(seed);
    // At pitch 1 the partials lie at 1900, 2888, 4294 and 5833 Hz. Higher ones start quieter (1,
    // 1/2, 1/3, 1/4) and die sooner, with time constants from 18 ms down to 7.2 ms. The result is
    // not normalized; sequence does that for the whole clip.
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        float ring = 0.0f;
        for (int p = 0; p < 4; ++p)
            ring += sine(1900.0f * pitch * kRatios[p], t) * decay(t, 0.018f / (1.0f + 0.5f * p))
                / (1.0f + p);
        s[i] = 0.7f * noise() * decay(t, 0.0012f) + 0.5f * ring;
    }
    return s;
}

// Metal sliding on metal: a band of noise swelling and fading.
Samples slide(float seconds, uint32_t seed)
{
    Samples s(framesOf(seconds));
    BandNoise noise(seed, 900.0f, 5000.0f);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = noise() * window(timeOf(i), seconds);
    return s;
}

// One sound within a sequence: `at` is its start in seconds and `level` its gain relative to the
// other parts.
struct Part {
    float at;
    float level;
    Samples samples;
};

// Lays the parts over silence and finishes them as one clip, so the levels matter only relative to
// each other. Parts may overlap, and one running past `seconds` is cut.
Samples sequence(float seconds, std::initializer_list<Part> parts, float peak)
{
    Samples s(framesOf(seconds));
    for (const Part& p : parts)
        addAt(s, p.at, p.samples, p.level);
    return finishOneShot(std::move(s), peak);
}

// Four layers on one time line: a crack of a few milliseconds, a muffled blast, a thump falling
// from 115 towards 45 Hz, and a long rolling tail.
Samples rifleShot()
{
    Samples s(framesOf(1.2f));
    Noise noise(101);
    LowPass blast(2500.0f), tail1(700.0f), tail2(700.0f);
    Sweep thump;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        // One draw per sample is shared by crack, body and tail; drawing separately for each would
        // shift the noise and change the clip.
        const float n = noise();
        const float crack = n * decay(t, 0.004f);
        const float body = blast(n) * decay(t, 0.035f);
        const float boom = thump(45.0f + 70.0f * decay(t, 0.04f)) * decay(t, 0.11f);
        const float rolling = tail2(tail1(n)) * decay(t, 0.4f);
        // The tail has the largest gain because two low-passes have already taken away most of its
        // level.
        s[i] = 0.8f * crack + 1.2f * body + 0.9f * boom + 2.5f * rolling;
    }
    return finishOneShot(std::move(s), 0.95f);
}

// Far away the crack is gone: what is left is low, slow to rise, and comes back off the
// buildings.
Samples distantShot()
{
    Samples dry(framesOf(1.5f));
    Noise noise(111);
    LowPass body1(350.0f), body2(350.0f), roll1(120.0f), roll2(120.0f);
    Sweep thump;
    for (size_t i = 0; i < dry.size(); ++i) {
        const float t = timeOf(i);
        const float n = noise();
        const float body = body2(body1(n)) * attack(t, 0.006f) * decay(t, 0.09f);
        const float boom
            = thump(38.0f + 30.0f * decay(t, 0.06f)) * attack(t, 0.01f) * decay(t, 0.15f);
        const float roll = roll2(roll1(n)) * decay(t, 0.45f);
        dry[i] = 3.0f * body + 0.6f * boom + 6.0f * roll;
    }
    // The echo is added from the untouched `dry`. Adding `s` to itself would read samples that
    // already hold the echo, and repeat it every 0.38 s.
    Samples s = dry;
    addAt(s, 0.38f, dry, 0.35f);
    return finishOneShot(std::move(s), 0.7f);
}

Samples bulletImpact()
{
    Samples s(framesOf(0.35f));
    Noise noise(121);
    LowPass dirt(900.0f);
    Sweep thud;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float n = noise();
        const float body = thud(40.0f + 60.0f * decay(t, 0.02f)) * decay(t, 0.05f);
        // The last term is a bare tick of unfiltered noise, gone within a few milliseconds, that
        // marks the moment of contact.
        s[i] = body + 2.0f * dirt(n) * decay(t, 0.03f) + 0.3f * n * decay(t, 0.0015f);
    }
    return finishOneShot(std::move(s), 0.9f);
}

// A bullet into a body: a dull, low slap with no ring and no crack, short enough to sit under
// the shot's own echo.
Samples fleshHit()
{
    // The thud falls from 160 towards 70 Hz, and two low-passes in a row take the hiss off the
    // slap; its gain of 6 makes up for the level they remove.
    Samples s(framesOf(0.22f));
    Noise noise(141);
    LowPass meat(600.0f), meat2(600.0f);
    Sweep thud;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float slap = meat2(meat(noise())) * attack(t, 0.002f) * decay(t, 0.025f);
        const float body = thud(70.0f + 90.0f * decay(t, 0.015f)) * decay(t, 0.045f);
        s[i] = 6.0f * slap + body;
    }
    return finishOneShot(std::move(s), 0.85f);
}

// The first click waits 5 ms so that finishOneShot's half-millisecond fade-in does not dull its
// opening tick. The slide begins while that click is still ringing, and the second click follows
// once it has ended.
Samples boltOpen()
{
    return sequence(0.35f,
        {{0.005f, 1.0f, metalClick(1.0f, 201)}, {0.05f, 0.25f, slide(0.15f, 202)},
            {0.22f, 0.9f, metalClick(0.75f, 203)}},
        0.8f);
}

Samples boltClose()
{
    return sequence(0.35f,
        {{0.005f, 0.25f, slide(0.12f, 301)}, {0.13f, 1.0f, metalClick(0.85f, 302)},
            {0.25f, 0.6f, metalClick(1.25f, 303)}},
        0.8f);
}

// The last click ends at 1.31 s, well before the fade-out that starts at 1.47 s. Keep that order
// if parts are moved or `seconds` is shortened.
Samples reload()
{
    return sequence(1.5f,
        {{0.03f, 0.7f, metalClick(1.1f, 401)}, {0.1f, 0.2f, slide(0.2f, 402)},
            {0.35f, 0.8f, metalClick(0.6f, 403)}, {0.6f, 0.2f, slide(0.2f, 404)},
            {0.85f, 1.0f, metalClick(0.7f, 405)}, {0.95f, 0.6f, metalClick(0.9f, 406)},
            {1.25f, 0.8f, metalClick(1.2f, 407)}},
        0.8f);
}

// The fade-out covers the second half of this 60 ms clip, but by then the tone is already below 1%
// of its start.
Samples buttonClick()
{
    Samples s(framesOf(0.06f));
    Noise noise(131);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        s[i] = sine(1800.0f, t) * decay(t, 0.006f) + 0.2f * noise() * decay(t, 0.001f);
    }
    return finishOneShot(std::move(s), 0.6f);
}

// A sight's warning beep, four a second; a whole number of beeps and cycles fills the loop, so
// it repeats seamlessly, and a higher pitch only quickens it.
Samples laserTone()
{
    constexpr float kLength = 1.0f;
    constexpr float kBeepsPerSecond = 4.0f;
    constexpr float kBeepLength = 0.09f;
    Samples s(framesOf(kLength));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        // Seconds since the current beep began, from 0 to 0.25. At t = 0.3 that is 0.05, inside
        // the 0.09 s beep; at t = 0.35 it is 0.1, which is silence.
        const float inBeep = std::fmod(t * kBeepsPerSecond, 1.0f) / kBeepsPerSecond;
        const float envelope = inBeep < kBeepLength
            ? attack(inBeep, 0.005f) * release(inBeep, kBeepLength, 0.02f)
            : 0.0f;
        s[i] = (sine(1600.0f, t) + 0.3f * sine(3200.0f, t)) * envelope;
    }
    normalize(s, 0.5f);
    return s;
}

// Two horns a minor third apart, each doubled slightly off pitch for the beating of real ones.
Samples trainHorn()
{
    // The pairs differ by 0.7 and 0.6 Hz, so their fundamentals swell and fade at those rates.
    constexpr float kTones[] = {311.1f, 311.8f, 370.0f, 370.6f};
    constexpr float kLength = 2.0f;
    Samples s(framesOf(kLength));
    LowPass brass(1800.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        float tone = 0.0f;
        for (float hz : kTones)
            for (int h = 1; h <= 6; ++h)
                tone += sine(hz * static_cast<float>(h), t) / static_cast<float>(h);
        // The low-pass softens the upper of the six harmonics, which reach about 2220 Hz. The
        // release shapes the audible end; finishOneShot's shorter fade comes on top of it.
        s[i] = brass(tone) * attack(t, 0.06f) * release(t, kLength, 0.3f);
    }
    return finishOneShot(std::move(s), 0.8f);
}

// Every periodic part of a loop repeats a whole number of times in it, so the loop is
// seamless; the noise is made seamless by loopingNoise.
Samples helicopter()
{
    constexpr float kLength = 3.0f;
    // 33 pulses fit the 3 s loop, as do 132 cycles of the 44 Hz tone and 3960 of the 1320 Hz one.
    // A new length or frequency must keep these products whole.
    constexpr float kBladeHz = 11.0f;
    const size_t length = framesOf(kLength);
    const Samples chop
        = loopingNoise(length, [n = Noise(601), f = LowPass(700.0f)]() mutable { return f(n()); });
    const Samples rumble = loopingNoise(length,
        [n = Noise(602), a = LowPass(150.0f), b = LowPass(150.0f)]() mutable { return b(a(n())); });
    Samples s(length);
    for (size_t i = 0; i < length; ++i) {
        const float t = timeOf(i);
        // The sixth power narrows the cosine to a thump: 1 at the beat, but only about 0.016 a
        // quarter of a cycle away.
        const float pulse = std::pow(0.5f + 0.5f * std::cos(kTwoPi * kBladeHz * t), 6.0f);
        s[i] = 3.0f * chop[i] * (0.2f + 1.8f * pulse) + 0.6f * sine(44.0f, t) * pulse
            + 4.0f * rumble[i] + 0.03f * sine(1320.0f, t);
    }
    normalize(s, 0.7f);
    return s;
}

// A swell of traffic around `centre` seconds, measured round the loop.
float carPassing(float t, float centre, float width, float loopLength)
{
    float d = std::abs(t - centre);
    // Takes the shorter way round. For a centre of 5.6 in a 6 s loop, t = 0.1 is 0.5 s away rather
    // than 5.5, so the swell carries on across the seam. Both times must lie within the loop.
    d = std::min(d, loopLength - d);
    return std::exp(-(d / width) * (d / width));
}

// Left at its raw level, without normalize, because cityAmbience mixes it in at a gain of its own.
Samples distantHorn()
{
    constexpr float kLength = 0.35f;
    Samples s(framesOf(kLength));
    LowPass far(600.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        s[i] = far(sine(392.0f, t) + sine(466.2f, t)) * window(t, kLength);
    }
    return s;
}

Samples cityAmbience()
{
    constexpr float kLength = 6.0f;
    const size_t length = framesOf(kLength);
    const Samples rumble = loopingNoise(length,
        [n = Noise(701), a = LowPass(50.0f), b = LowPass(90.0f)]() mutable { return b(a(n())); });
    const Samples traffic
        = loopingNoise(length, [n = BandNoise(702, 200.0f, 900.0f)]() mutable { return n(); });
    const Samples hiss
        = loopingNoise(length, [n = BandNoise(703, 1500.0f, 5000.0f)]() mutable { return n(); });
    Samples s(length);
    for (size_t i = 0; i < length; ++i) {
        const float t = timeOf(i);
        // The traffic never falls silent: 0.35 is the floor, and each passing car adds its hump to
        // it.
        float swell = 0.35f;
        swell += 0.8f * carPassing(t, 0.9f, 0.6f, kLength)
            + 0.5f * carPassing(t, 2.6f, 0.8f, kLength);
        swell += 0.9f * carPassing(t, 4.4f, 0.5f, kLength)
            + 0.4f * carPassing(t, 5.6f, 0.7f, kLength);
        // One full cycle per loop, between 0.6 and 1, so it ends where it began.
        const float breathing = 0.8f + 0.2f * sine(1.0f / kLength, t);
        s[i] = 12.0f * rumble[i] * breathing + 1.5f * traffic[i] * swell + 0.5f * hiss[i] * swell;
    }
    addWrapped(s, 3.3f, distantHorn(), 0.08f);
    // Comes last so that the peak also covers the horn.
    normalize(s, 0.5f);
    return s;
}

// One insect's voice: pitch, seconds between chirps, seconds to the first chirp, pulses in a
// chirp, and loudness against the others.
struct Cricket {
    float hz;
    // Whole divisions of the loop, so the rhythm carries on across it.
    float period;
    float offset;
    int pulses;
    float level;
};

Samples chirp(const Cricket& c)
{
    constexpr float kPulse = 0.016f;
    // Measured from the start of one pulse to the start of the next, so 18 ms of it is silent. It
    // must stay longer than kPulse or the pulses would be cut off.
    constexpr float kGap = 0.034f;
    Samples s(framesOf(kGap * static_cast<float>(c.pulses)));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float inPulse = std::fmod(t, kGap);
        s[i] = sine(c.hz, t) * window(inPulse, kPulse);
    }
    return s;
}

Samples nightAmbience()
{
    constexpr float kLength = 5.0f;
    constexpr Cricket kCrickets[] = {
        {4400.0f, 0.5f, 0.05f, 3, 1.0f},
        {4950.0f, 0.625f, 0.31f, 4, 0.6f},
        {3900.0f, kLength / 7.0f, 0.18f, 2, 0.45f},
    };
    const size_t length = framesOf(kLength);
    const Samples wind = loopingNoise(length,
        [n = Noise(801), a = LowPass(250.0f), b = LowPass(400.0f)]() mutable { return b(a(n())); });
    Samples s(length);
    for (size_t i = 0; i < length; ++i)
        s[i] = 0.8f * wind[i] * (0.7f + 0.3f * sine(1.0f / kLength, timeOf(i)));
    for (const Cricket& c : kCrickets) {
        const Samples one = chirp(c);
        // Gives 10, 8 and 7 chirps. Rounding matters for the last, where 5 / (5 / 7) may land just
        // under 7 in floats and a plain cast would lose a chirp.
        const int count = static_cast<int>(std::lround(kLength / c.period));
        for (int k = 0; k < count; ++k)
            addWrapped(s, c.offset + c.period * static_cast<float>(k), one, 0.3f * c.level);
    }
    normalize(s, 0.45f);
    return s;
}

// Start and duration in beats, and the pitch as a MIDI note number.
struct Note {
    float beat;
    float beats;
    int midi;
};

// A tune in A minor at 120 beats a minute, four bars of i - VI - VII - V, 16 beats in 8 s.
// Every note ends by the last beat, so the loop's ends are both quiet.
constexpr float kBeat = 0.5f;

// Renders each note by calling voice(hz, t, length) per sample and mixes it into `s`. {1.5, 0.5,
// 71} starts at 0.75 s, lasts 0.25 s and sounds at about 494 Hz. The voice must bring itself to
// zero by `length`, because the buffer stops there and would click.
template <class Voice>
void addNotes(Samples& s, std::initializer_list<Note> notes, float level, Voice voice)
{
    for (const Note& n : notes) {
        const float length = n.beats * kBeat;
        const float hz = midiHz(n.midi);
        Samples part(framesOf(length));
        for (size_t i = 0; i < part.size(); ++i)
            part[i] = voice(hz, timeOf(i), length);
        addAt(s, n.beat * kBeat, part, level);
    }
}

// Three layers share the 8 s buffer: a plucked melody, a bass and soft held chords. They are
// normalized together at the end, so 0.3, 0.35 and 0.07 set only their balance.
Samples menuMusic()
{
    Samples s(framesOf(16.0f * kBeat));
    addNotes(s,
        {{0, 1, 76}, {1, 0.5f, 69}, {1.5f, 0.5f, 71}, {2, 1, 72}, {3, 0.5f, 71}, {3.5f, 0.5f, 69},
            {4, 1, 72}, {5, 0.5f, 69}, {5.5f, 0.5f, 72}, {6, 1, 77}, {7, 0.5f, 76},
            {7.5f, 0.5f, 72}, {8, 1, 74}, {9, 0.5f, 71}, {9.5f, 0.5f, 74}, {10, 1, 79},
            {11, 0.5f, 77}, {11.5f, 0.5f, 74}, {12, 1, 76}, {13, 0.5f, 68}, {13.5f, 0.5f, 71},
            {14, 1.5f, 76}, {15.5f, 0.5f, 71}},
        0.3f, [](float hz, float t, float length) {
            const float tone
                = sine(hz, t) + 0.35f * sine(2.0f * hz, t) + 0.12f * sine(3.0f * hz, t);
            return tone * attack(t, 0.008f) * decay(t, 0.4f) * release(t, length, 0.03f);
        });
    addNotes(s,
        {{0, 2, 45}, {2, 2, 52}, {4, 2, 41}, {6, 2, 48}, {8, 2, 43}, {10, 2, 50}, {12, 2, 40},
            {14, 2, 47}},
        0.35f, [](float hz, float t, float length) {
            const float tone = sine(hz, t) + 0.2f * sine(3.0f * hz, t);
            return tone * attack(t, 0.005f) * decay(t, 0.7f) * release(t, length, 0.05f);
        });
    addNotes(s,
        {{0, 4, 57}, {0, 4, 60}, {0, 4, 64}, {4, 4, 53}, {4, 4, 57}, {4, 4, 60}, {8, 4, 55},
            {8, 4, 59}, {8, 4, 62}, {12, 4, 52}, {12, 4, 56}, {12, 4, 59}},
        0.07f, [](float hz, float t, float length) {
            // No decay here: the chord swells in over 0.25 s and holds until its release.
            return sine(hz, t) * attack(t, 0.25f) * release(t, length, 0.3f);
        });
    normalize(s, 0.6f);
    return s;
}

struct Recipe {
    const char* name;
    Samples (*make)();
};

// A new clip also needs a row in kKinds under the same spelling. Without one, AudioMixer::play
// fails its assert, or plays the clip at level 1 where asserts are off. Names must be unique, as
// the first match wins.
constexpr Recipe kRecipes[] = {
    {"rifle shot", rifleShot},
    {"bolt open", boltOpen},
    {"bolt close", boltClose},
    {"reload", reload},
    {"bullet impact", bulletImpact},
    {"flesh hit", fleshHit},
    {"city ambience", cityAmbience},
    {"night ambience", nightAmbience},
    {"menu music", menuMusic},
    {"train horn", trainHorn},
    {"helicopter", helicopter},
    {"button click", buttonClick},
    {"distant shot", distantShot},
    {"laser tone", laserTone},
};

struct KindOfClip {
    const char* name;
    ClipLibrary::Kind kind;
};

// Apart from the recipes, so that a new clip and a change of levels do not touch one table.
constexpr KindOfClip kKinds[] = {
    {"rifle shot", ClipLibrary::Kind::Shot},
    {"distant shot", ClipLibrary::Kind::Shot},
    {"bullet impact", ClipLibrary::Kind::Impact},
    {"flesh hit", ClipLibrary::Kind::Impact},
    {"bolt open", ClipLibrary::Kind::Handling},
    {"bolt close", ClipLibrary::Kind::Handling},
    {"reload", ClipLibrary::Kind::Handling},
    {"button click", ClipLibrary::Kind::Interface},
    {"laser tone", ClipLibrary::Kind::Interface},
    {"city ambience", ClipLibrary::Kind::Ambience},
    {"night ambience", ClipLibrary::Kind::Ambience},
    {"train horn", ClipLibrary::Kind::Ambience},
    {"helicopter", ClipLibrary::Kind::Ambience},
    {"menu music", ClipLibrary::Kind::Music},
};

// An exact, case-sensitive match, or null. The pointer goes into a constant table, so it stays
// valid and can stand for the clip's identity, as prepare uses it.
const Recipe* recipe(std::string_view name)
{
    for (const Recipe& r : kRecipes)
        if (name == r.name)
            return &r;
    return nullptr;
}

} // namespace

// Built on the first call, in the order of kRecipes; the reference stays good afterwards.
const std::vector<std::string>& ClipLibrary::names()
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> list;
        for (const Recipe& r : kRecipes)
            list.emplace_back(r.name);
        return list;
    }();
    return all;
}

bool ClipLibrary::knows(std::string_view name)
{
    return recipe(name) != nullptr;
}

// Synthesises afresh on every call and leaves made_ alone; an unknown name gives an empty buffer.
ClipLibrary::Samples ClipLibrary::make(std::string_view name)
{
    const Recipe* r = recipe(name);
    return r ? r->make() : Samples {};
}

// Looks only at kKinds, so a clip that has a recipe but no row there gives nullopt.
std::optional<ClipLibrary::Kind> ClipLibrary::kindOf(std::string_view name)
{
    for (const KindOfClip& k : kKinds)
        if (name == k.name)
            return k.kind;
    return std::nullopt;
}

// The first call for a name synthesises on the calling thread; later ones return the same shared
// samples. Unknown names leave before the map is touched. No lock is taken here, so calls must
// stay on one thread, as AudioMixer does with its clips_.
std::shared_ptr<const ClipLibrary::Samples> ClipLibrary::find(std::string_view name)
{
    const Recipe* r = recipe(name);
    if (!r)
        return nullptr;
    auto it = made_.find(name);
    if (it == made_.end())
        it = made_.emplace(r->name, std::make_shared<const Samples>(r->make())).first;
    return it->second;
}

void ClipLibrary::prepare(const std::vector<std::string>& names)
{
    std::vector<std::pair<const Recipe*, std::future<Samples>>> making;
    for (const std::string& name : names) {
        const Recipe* r = recipe(name);
        // Comparing recipes catches a name listed twice, which made() cannot yet see because
        // nothing is stored until the second loop.
        const bool asked = std::any_of(
            making.begin(), making.end(), [r](const auto& m) { return m.first == r; });
        // launch::async starts the work at once on another thread; the default policy could put it
        // off until get() and run the clips one after another.
        if (r && !asked && !made(name))
            making.emplace_back(r, std::async(std::launch::async, r->make));
    }
    // Waits for each clip in turn and stores it from the calling thread, so the workers never
    // touch made_. On return every known name asked for is ready. An exception thrown in a recipe
    // comes out of get() here.
    for (auto& [r, samples] : making)
        made_.emplace(r->name, std::make_shared<const Samples>(samples.get()));
}
