// Synthesis building blocks: noise, band-limited oscillators, envelopes, filters, delay, reverb, limiter.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace music {

constexpr int32_t kSampleRate = 44100;
constexpr float kPi = 3.14159265358979f;

// xorshift32: the only source of randomness, so every render gives the same samples.
class Prng {
public:
    explicit Prng(uint32_t seed) : state(seed != 0 ? seed : 0x9E3779B9u) { }
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Bipolar() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }  // [-1, 1)
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }            // [0, 1)

private:
    uint32_t state;
};

// A4 (note 69) is 440 Hz; notes may be fractional (detune, vibrato).
float NoteToHz(float note);

// Multiplier per sample that brings a level down by 60 dB in `seconds`.
float DecayFactor(float seconds);

enum class Wave : uint8_t { Sine, Triangle, Saw, Square };

// Phase-accumulating oscillator; saw and square are corrected with polyBLEP at each discontinuity.
class Oscillator {
public:
    explicit Oscillator(float startPhase = 0.0f) : phase(startPhase) { }
    void SetFrequency(float hz) { step = hz / static_cast<float>(kSampleRate); }
    float Next(Wave wave);

private:
    float phase;
    float step = 0.0f;
};

// Linear attack; exponential decay towards the sustain level and exponential release. Times are
// the attack length and the time to fall 60 dB; the release ends (level 0) 80 dB down.
class Adsr {
public:
    Adsr(float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds);
    void Release() { stage = level > 0.0f ? Stage::Release : Stage::Done; }
    float Next();
    bool Finished() const { return stage == Stage::Done; }

private:
    enum class Stage : uint8_t { Attack, Decay, Release, Done };
    Stage stage = Stage::Attack;
    float level = 0.0f;
    float attackStep;
    float decayFactor;
    float sustain;
    float releaseFactor;
};

// One-shot exponential decay from 1 (percussion and modulation envelopes).
class Decay {
public:
    explicit Decay(float seconds) : factor(DecayFactor(seconds)) { }
    float Next()
    {
        const float v = level;
        level *= factor;
        return v;
    }

private:
    float level = 1.0f;
    float factor;
};

// State-variable filter (trapezoidal integration): stable at any cutoff and resonance.
class Svf {
public:
    struct Outputs {
        float low, band, high;
    };
    void Set(float cutoffHz, float q);
    Outputs Process(float x);

private:
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
};

// One-pole smoother; the high-pass output is the input minus the low-pass.
class OnePole {
public:
    void Set(float cutoffHz);
    float Low(float x) { return y += a * (x - y); }
    float High(float x) { return x - Low(x); }

private:
    float a = 1.0f, y = 0.0f;
};

// Ping-pong delay: left echoes to the right and back, each repeat darker and quieter.
class StereoDelay {
public:
    StereoDelay(int32_t delayFrames, float feedback, float dampingHz);
    // Replaces in-place the send signal with the echoes it produces.
    void Process(float* left, float* right, size_t frames);

private:
    std::vector<float> lineL, lineR;
    size_t pos = 0;
    float feedback;
    OnePole dampL, dampR;
};

// Schroeder–Moorer reverb: eight damped feedback combs and four all-passes per channel, the right
// channel's lines slightly longer for width.
class Reverb {
public:
    Reverb(float roomSize, float damping);
    // Replaces in-place the send signal with the reverberation it produces.
    void Process(float* left, float* right, size_t frames);

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0.0f;
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
    };
    float RunChannel(float x, Comb* combs, AllPass* passes);
    Comb combsL[8], combsR[8];
    AllPass passesL[4], passesR[4];
    float feedback, damp;
};

// Look-ahead peak limiter over whole channels: the gain falls smoothly before any peak above
// `threshold` and recovers after it, so no sample leaves [-threshold, threshold].
void LimitPeaks(float* left, float* right, size_t frames, float threshold, float attackSeconds, float releaseSeconds);

// Per-sample operations, inline: they run for every voice and every frame.

// Residual of a unit step smoothed over one sample period either side of the wrap at phase 0.
inline float PolyBlep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

inline float Oscillator::Next(Wave wave)
{
    const float t = phase;
    float v = 0.0f;
    switch (wave) {
    case Wave::Sine: v = std::sin(2.0f * kPi * t); break;
    case Wave::Triangle: v = t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t; break;
    case Wave::Saw: v = 2.0f * t - 1.0f - PolyBlep(t, step); break;
    case Wave::Square: {
        float half = t + 0.5f;
        if (half >= 1.0f) half -= 1.0f;
        v = (t < 0.5f ? 1.0f : -1.0f) + PolyBlep(t, step) - PolyBlep(half, step);
        break;
    }
    }
    phase += step;  // a frequency-modulated step may be negative for a moment
    if (phase >= 1.0f)
        phase -= 1.0f;
    else if (phase < 0.0f)
        phase += 1.0f;
    return v;
}

inline float Adsr::Next()
{
    switch (stage) {
    case Stage::Attack:
        level += attackStep;
        if (level >= 1.0f) {
            level = 1.0f;
            stage = Stage::Decay;
        }
        break;
    case Stage::Decay: level = sustain + (level - sustain) * decayFactor; break;
    case Stage::Release:
        level *= releaseFactor;
        if (level < 1e-4f) {
            level = 0.0f;
            stage = Stage::Done;
        }
        break;
    case Stage::Done: level = 0.0f; break;
    }
    return level;
}

inline Svf::Outputs Svf::Process(float x)
{
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    return {v2, v1, x - k * v1 - v2};
}

}  // namespace music
