// Synthesis building blocks: noise, band-limited oscillators, envelopes, filters, delay, reverb, limiter.
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace music {

// Turns notes, seconds and cutoff frequencies into per-sample coefficients, and runs the effects
// that work on stereo buffers. The filters do their costly maths in Set and keep their state apart
// from it, so Set can be called again in the middle of a note. StereoDelay and Reverb overwrite
// the send signal with the wet signal alone and carry their lines from call to call, so a render
// can be split into consecutive blocks. LimitPeaks keeps nothing and works back from the end, so
// it needs the whole signal at once.
float NoteToHz(float note)
{
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

// The n-th root of 0.001, with n the samples in the given time: 0.05 s is 2205 samples and gives
// about 0.99687. Zero or less gives 0, so the level lands on its target at the next sample.
float DecayFactor(float seconds)
{
    if (seconds <= 0.0f) return 0.0f;
    return std::exp(std::log(0.001f) / (seconds * static_cast<float>(kSampleRate)));
}

Adsr::Adsr(float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds)
    : attackStep(1.0f / std::max(1.0f, attackSeconds * static_cast<float>(kSampleRate))),
      decayFactor(DecayFactor(decaySeconds)), sustain(sustainLevel), releaseFactor(DecayFactor(releaseSeconds))
{ }

void Svf::Set(float cutoffHz, float q)
{
    const float limit = 0.45f * static_cast<float>(kSampleRate);
    // The tangent below grows without bound towards half the sample rate, so the cutoff stops at
    // 19845 Hz.
    const float fc = std::min(std::max(cutoffHz, 10.0f), limit);
    const float g = std::tan(kPi * fc / static_cast<float>(kSampleRate));
    k = 1.0f / std::max(q, 0.1f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void OnePole::Set(float cutoffHz)
{
    a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / static_cast<float>(kSampleRate));
}

StereoDelay::StereoDelay(int32_t delayFrames, float feedbackGain, float dampingHz)
    : lineL(static_cast<size_t>(std::max(delayFrames, 1)), 0.0f),
      lineR(static_cast<size_t>(std::max(delayFrames, 1)), 0.0f), feedback(feedbackGain)
{
    dampL.Set(dampingHz);
    dampR.Set(dampingHz);
}

void StereoDelay::Process(float* left, float* right, size_t frames)
{
    // Each slot is read before it is overwritten, so an echo comes back exactly n frames later;
    // the constructor keeps n at 1 or more.
    const size_t n = lineL.size();
    for (size_t i = 0; i < frames; ++i) {
        const float outL = lineL[pos];
        const float outR = lineR[pos];
        // The mono sum enters on the left; each channel feeds the other, so repeats alternate.
        lineL[pos] = 0.5f * (left[i] + right[i]) + feedback * dampR.Low(outR);
        lineR[pos] = feedback * dampL.Low(outL);
        left[i] = outL;
        right[i] = outR;
        if (++pos == n) pos = 0;
    }
}

// A room size from 0 to 1 maps to a feedback of 0.7 to 0.98. It must stay below 1, or the combs
// would never die away.
Reverb::Reverb(float roomSize, float damping) : feedback(0.7f + 0.28f * roomSize), damp(damping)
{
    static const size_t kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const size_t kPass[4] = {556, 441, 341, 225};
    const size_t spread = 23;
    for (int i = 0; i < 8; ++i) {
        combsL[i].line.assign(kComb[i], 0.0f);
        combsR[i].line.assign(kComb[i] + spread, 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        passesL[i].line.assign(kPass[i], 0.0f);
        passesR[i].line.assign(kPass[i] + spread, 0.0f);
    }
}

float Reverb::RunChannel(float x, Comb* combs, AllPass* passes)
{
    float sum = 0.0f;
    for (int i = 0; i < 8; ++i) {
        Comb& c = combs[i];
        const float out = c.line[c.pos];
        c.store = out * (1.0f - damp) + c.store * damp;  // damping: highs die first
        c.line[c.pos] = x + c.store * feedback;
        if (++c.pos == c.line.size()) c.pos = 0;
        sum += out;
    }
    for (int i = 0; i < 4; ++i) {
        AllPass& p = passes[i];
        const float delayed = p.line[p.pos];
        p.line[p.pos] = sum + delayed * 0.5f;
        sum = delayed - sum;
        if (++p.pos == p.line.size()) p.pos = 0;
    }
    return sum;
}

void Reverb::Process(float* left, float* right, size_t frames)
{
    for (size_t i = 0; i < frames; ++i) {
        const float in = 0.015f * (left[i] + right[i]);  // the combs' gain is high: scale the input
        left[i] = RunChannel(in, combsL, passesL);
        right[i] = RunChannel(in, combsR, passesR);
    }
}

void LimitPeaks(float* left, float* right, size_t frames, float threshold, float attackSeconds, float releaseSeconds)
{
    // Without this return, frames - 1 would wrap around in the backward pass.
    if (frames == 0) return;
    // Worked as the reduction 1 - gain, which decays to exactly 0 where a gain near 1 could not.
    std::vector<float> reduction(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
        // With a threshold of 0.9 and a peak of 1.8 the reduction is 0.500005, which brings the
        // peak to 0.899991. The two passes below take maxima, so they can only raise it.
        reduction[i] = peak > threshold ? 1.0f - 0.99999f * threshold / peak : 0.0f;  // margin for rounding
    }
    // Backwards: the reduction reaches out ahead of each peak (look-ahead attack).
    const float attack = DecayFactor(attackSeconds);
    for (size_t i = frames - 1; i-- > 0;) reduction[i] = std::max(reduction[i], reduction[i + 1] * attack);
    // Forwards: the reduction lets go slowly after each peak (release).
    const float release = DecayFactor(releaseSeconds);
    for (size_t i = 1; i < frames; ++i) reduction[i] = std::max(reduction[i], reduction[i - 1] * release);
    for (size_t i = 0; i < frames; ++i) {
        const float gain = 1.0f - reduction[i];
        // Both channels get the same gain, so limiting does not shift the stereo image.
        left[i] *= gain;
        right[i] *= gain;
    }
}

}  // namespace music
