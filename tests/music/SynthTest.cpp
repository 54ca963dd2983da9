// Synthesizer building blocks on short signals: pitch, envelopes, filters, limiter, voices.
#include "Synth.h"
#include "Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace music;

namespace {

// Rising zero crossings per second of `seconds` of signal.
double RisingCrossingsPerSecond(const std::vector<float>& s)
{
    // Only a step from strictly negative to zero or above counts, so a sample landing exactly on
    // zero is counted once: -0.1, 0, 0.1 is one crossing.
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
    // Dividing by the signal's length in seconds gives hertz: 880 crossings in 2 s are 440. One
    // crossing lost at either end of a 2 s tone shifts the result by just 0.5 Hz.
    return crossings * static_cast<double>(kSampleRate) / static_cast<double>(s.size());
}

std::vector<float> Tone(Wave wave, float hz, float seconds, float phase = 0.1f)
{
    Oscillator osc(phase);
    osc.SetFrequency(hz);
    std::vector<float> s(static_cast<size_t>(seconds * kSampleRate));
    for (float& v : s) v = osc.Next(wave);
    return s;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX)
{
    // An empty range yields 0, and NaN samples are skipped because std::max keeps p when the
    // comparison fails, so a small peak alone does not prove that a signal is finite.
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(Oscillator, PitchOfEveryWaveByZeroCrossings)
{
    for (Wave wave : {Wave::Sine, Wave::Triangle, Wave::Saw, Wave::Square}) {
        for (float hz : {55.0f, 440.0f, 1234.5f, 5000.0f}) {
            const std::vector<float> s = Tone(wave, hz, 2.0f);
            EXPECT_NEAR(RisingCrossingsPerSecond(s), hz, 1.0) << "wave " << static_cast<int>(wave) << " at " << hz;
            // polyBLEP smooths the jumps without overshooting far beyond the naive wave.
            EXPECT_LE(Peak(s), 1.15f);
        }
    }
}

TEST(Oscillator, NoteNumbersAreEqualTempered)
{
    EXPECT_NEAR(NoteToHz(69.0f), 440.0f, 1e-3f);
    EXPECT_NEAR(NoteToHz(57.0f), 220.0f, 1e-3f);
    // Nine semitones below 440 Hz: 440 * 2^(-9/12) = 261.6256.
    EXPECT_NEAR(NoteToHz(60.0f), 261.6256f, 1e-3f);
}

// Magnitude of one whole-hertz frequency over exactly one second of signal (Goertzel).
double Magnitude(const std::vector<float>& s, double hz)
{
    // The signal must hold at least kSampleRate samples. Over exactly one second a whole-hertz
    // tone completes whole cycles, so other whole-hertz partials do not leak into the result.
    const double w = 2.0 * 3.141592653589793 * hz / kSampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(kSampleRate); ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Scaled so that a sine of amplitude 1 at this frequency gives 1.
    return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / (kSampleRate / 2.0);
}

TEST(Oscillator, BandLimitedSawAliasesFarLessThanNaive)
{
    // A 4100 Hz saw: its 10th and 11th harmonics lie above Nyquist and fold back to 3100 and
    // 1000 Hz, where a band-limited oscillator must put far less energy than the naive one.
    const float hz = 4100.0f;
    const std::vector<float> blep = Tone(Wave::Saw, hz, 1.0f);
    std::vector<float> naive(blep.size());
    // Same start phase as Tone's default. The step is about 0.093 of a cycle, so subtracting 1
    // once is enough to keep the phase below 1.
    float phase = 0.1f;
    for (float& v : naive) {
        v = 2.0f * phase - 1.0f;
        phase += hz / kSampleRate;
        if (phase >= 1.0f) phase -= 1.0f;
    }
    // The fundamentals must agree first; otherwise a saw that is merely quieter would pass the
    // alias check. The aliases come from 44100 - 41000 = 3100 and 45100 - 44100 = 1000.
    EXPECT_NEAR(Magnitude(blep, hz), Magnitude(naive, hz), 0.1 * Magnitude(naive, hz));
    for (double alias : {1000.0, 3100.0}) EXPECT_LT(Magnitude(blep, alias), 0.3 * Magnitude(naive, alias)) << alias;
}

TEST(Envelope, AdsrShape)
{
    const float attack = 0.01f, decay = 0.1f, sustain = 0.5f, release = 0.2f;
    Adsr env(attack, decay, sustain, release);
    const int attackFrames = static_cast<int>(attack * kSampleRate);
    std::vector<float> s;
    for (int i = 0; i < 22050; ++i) s.push_back(env.Next());
    // Next returns the level after its step, so frame n sits at index n - 1: with 441 attack
    // frames, index 219 holds 220/441, about 0.499.
    EXPECT_NEAR(s[attackFrames / 2 - 1], 0.5f, 0.01f);                                  // linear rise
    EXPECT_NEAR(s[attackFrames - 1], 1.0f, 1e-3f);                                      // top at the end of the attack
    for (int i = attackFrames; i < 22050; ++i) ASSERT_LE(s[i], s[i - 1] + 1e-6f) << i;  // decay falls monotonically
    const float atDecay = s[static_cast<size_t>(attackFrames + decay * kSampleRate)];
    EXPECT_NEAR(atDecay - sustain, 0.001f * (1.0f - sustain), 1e-3f);  // 60 dB of the way
    EXPECT_NEAR(s.back(), sustain, 1e-3f);

    env.Release();
    // The five-second cap turns an envelope that never finishes into a failed assertion instead of
    // an endless loop.
    std::vector<float> r;
    while (!env.Finished() && r.size() < 5u * kSampleRate) r.push_back(env.Next());
    ASSERT_TRUE(env.Finished());
    // The envelope has to run past its nominal release time for this index to exist, yet finish
    // within 1.4 times that time, before it has fallen 84 dB.
    EXPECT_NEAR(r[static_cast<size_t>(release * kSampleRate)], sustain * 0.001f, 2e-4f);
    EXPECT_LT(r.size(), static_cast<size_t>(release * 1.4f * kSampleRate));
    for (size_t i = 1; i < r.size(); ++i) ASSERT_LE(r[i], r[i - 1]);
}

TEST(Envelope, ReleaseDuringAttackStartsFromTheCurrentLevel)
{
    Adsr env(0.1f, 0.1f, 1.0f, 0.05f);
    float last = 0.0f;
    // A tenth of the attack, so the level is near 0.1 while the sustain is 1: a release starting
    // from the sustain level would jump upwards.
    for (int i = 0; i < 441; ++i) last = env.Next();
    env.Release();
    const float next = env.Next();
    EXPECT_LT(next, last);
    EXPECT_GT(next, 0.9f * last);  // no jump
}

TEST(Envelope, DecayFallsSixtyDecibelsInItsTime)
{
    Decay d(0.25f);
    float v = 0.0f;
    // The extra pass of <= accounts for the first value, at time zero, so v ends up 11025 steps
    // later.
    for (int i = 0; i <= static_cast<int>(0.25f * kSampleRate); ++i) v = d.Next();
    EXPECT_NEAR(v, 0.001f, 1e-4f);
}

TEST(Filter, SvfAndOnePoleSeparateLowsFromHighs)
{
    struct Case {
        float hz;
        float lowGainMin, lowGainMax, highGainMin, highGainMax;
    };
    // Cutoff 1 kHz: a tone well below passes the low-pass, a tone well above passes the high-pass.
    for (const Case& c : {Case{100.0f, 0.97f, 1.03f, 0.0f, 0.03f}, Case{10000.0f, 0.0f, 0.02f, 0.97f, 1.03f}}) {
        const std::vector<float> in = Tone(Wave::Sine, c.hz, 0.5f);
        Svf svf;
        svf.Set(1000.0f, 0.707f);
        std::vector<float> low, high;
        for (float x : in) {
            const Svf::Outputs o = svf.Process(x);
            low.push_back(o.low);
            high.push_back(o.high);
        }
        // Skips the first 0.1 s, where the filter's start-up transient would distort the measured
        // gain.
        const size_t settle = 4410;
        EXPECT_GE(Peak(low, settle), c.lowGainMin) << c.hz;
        EXPECT_LE(Peak(low, settle), c.lowGainMax) << c.hz;
        EXPECT_GE(Peak(high, settle), c.highGainMin) << c.hz;
        EXPECT_LE(Peak(high, settle), c.highGainMax) << c.hz;
    }
    OnePole pole;
    pole.Set(1000.0f);
    std::vector<float> out;
    for (float x : Tone(Wave::Sine, 10000.0f, 0.2f)) out.push_back(pole.Low(x));
    // One pole falls in proportion to frequency, so ten times the cutoff still leaves about 0.1;
    // the two-pole filter above leaves about 0.01.
    EXPECT_LT(Peak(out, 2000), 0.12f);
}

TEST(Limiter, KeepsEverySampleUnderTheThresholdAndLeavesQuietPartsAlone)
{
    std::vector<float> l = Tone(Wave::Sine, 220.0f, 1.0f), r = Tone(Wave::Sine, 330.0f, 1.0f);
    for (size_t i = 0; i < l.size(); ++i) {
        l[i] *= 0.3f;
        r[i] *= 0.3f;
    }
    const std::vector<float> before = l;
    for (size_t i = 22000; i < 22100; ++i) r[i] *= 5.0f;  // a burst far above the threshold
    LimitPeaks(l.data(), r.data(), l.size(), 0.5f, 0.003f, 0.1f);
    EXPECT_LE(Peak(l), 0.5f);
    EXPECT_LE(Peak(r), 0.5f);
    // The burst reaches about 1.5 and must come out close to the threshold, so a limiter that
    // ducks too deeply fails as well.
    EXPECT_NEAR(Peak(r, 22000, 22100), 0.5f, 0.01f);
    // The last index lies about 0.4 s after the burst, by which time the gain has to be back at
    // one.
    for (size_t i : {size_t{0}, size_t{10000}, size_t{40000}}) EXPECT_FLOAT_EQ(l[i], before[i]) << i;
    // The gain falls before the burst, not at it: no step.
    EXPECT_LT(std::fabs(l[21990]), std::fabs(before[21990]) + 1e-6f);
}

TEST(Effects, DelayEchoesAfterItsTimeAndReverbDiesAway)
{
    std::vector<float> l(20000, 0.0f), r(20000, 0.0f);
    l[0] = 1.0f;
    StereoDelay delay(1000, 0.5f, 20000.0f);
    delay.Process(l.data(), r.data(), l.size());
    // The range includes the impulse at index 0, so Process must replace the input with the echoes
    // alone.
    EXPECT_EQ(Peak(l, 0, 1000), 0.0f);
    EXPECT_GT(Peak(l, 1000, 1001) + Peak(r, 1000, 1001), 0.4f);
    EXPECT_GT(Peak(r, 1990, 2010), 0.1f);  // the second repeat is on the other side

    std::vector<float> a(3 * kSampleRate, 0.0f), b(3 * kSampleRate, 0.0f);
    a[0] = b[0] = 1.0f;
    Reverb room(0.8f, 0.4f);
    room.Process(a.data(), b.data(), a.size());
    EXPECT_GT(Peak(a, 1000, 10000), 1e-3f);
    EXPECT_LT(Peak(a, a.size() - 4410), 0.02f * Peak(a));
}

// Every instrument starts from silence and ends in silence: no clicks at note boundaries.
TEST(Voice, EveryInstrumentIsBoundedAndStartsAndEndsQuietly)
{
    for (int k = 0; k < static_cast<int>(Instrument::Count); ++k) {
        Note n;
        n.instrument = static_cast<Instrument>(k);
        n.length = kSampleRate / 2;
        n.pitch = 57.0f;
        n.brightness = 1.0f;
        // A voice sounds for its length plus its instrument's tail; the buffers add 100 frames
        // that must stay exactly zero.
        const int32_t total = n.length + NoteTail(n.instrument);
        std::vector<float> l(static_cast<size_t>(total) + 100, 0.0f), r(l.size(), 0.0f);
        Voice v(n, 1234);
        for (int32_t at = 0; at < total; at += 256) v.Render(l.data() + at, r.data() + at, std::min(256, total - at));
        EXPECT_TRUE(v.Done()) << k;
        const float peak = std::max(Peak(l), Peak(r));
        EXPECT_GT(peak, 0.01f) << k;
        EXPECT_LT(peak, 4.0f) << k;
        for (const std::vector<float>* ch : {&l, &r}) {
            EXPECT_LT(std::fabs((*ch)[0]), 0.05f * peak) << k;
            EXPECT_LT(Peak(*ch, static_cast<size_t>(total) - 64, static_cast<size_t>(total)), 0.002f * peak) << k;
            EXPECT_EQ(Peak(*ch, static_cast<size_t>(total)), 0.0f) << k;
            // Needed besides the peak checks, since Peak passes over NaN.
            for (float x : *ch) ASSERT_TRUE(std::isfinite(x)) << k;
        }
    }
}

TEST(Voice, BlockSizeDoesNotChangeTheSound)
{
    Note n;
    n.instrument = Instrument::Lead;
    n.length = 20000;
    const int32_t total = n.length + NoteTail(n.instrument);
    std::vector<float> a(static_cast<size_t>(total), 0.0f), b(a), c(a), d(a);
    // Both voices get identical arguments, so a difference can come only from how the frames are
    // split into blocks.
    Voice one(n, 7), two(n, 7);
    one.Render(a.data(), b.data(), total);
    for (int32_t at = 0; at < total; at += 77) two.Render(c.data() + at, d.data() + at, std::min(77, total - at));
    // Exact equality, not a tolerance: state advanced once per Render call instead of per frame
    // would show up here.
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
}

}  // namespace
