// The instruments: one sounding note (a voice) of each, rendered block by block.
#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

// Envelope times of each instrument: amplitude ADSR, three one-shot decays (their use depends on
// the instrument) and the tail that follows the note's length. Times in seconds.
struct Shape {
    // Sustain is a level, not a time. A decay of 0 makes the envelope drop to the sustain level in
    // one sample.
    float attack, decay, sustain, release;
    // A row holds 1.0 where the instrument's code in Render does not draw on that decay.
    float decayA, decayB, decayC;
    // Must outlast the release, which runs to 80 dB down and so takes 4/3 of its listed time from
    // full level: the Pad's 1.0 s needs 1.33 s and has 1.4 s. A shorter tail would cut the note
    // off audibly.
    float tail;
};

// Rows are found by the enum's value, so their order must match Instrument and a new instrument
// needs its row at the same position. Kick, Snare, the hats, Hit and Boom fade by their one-shot
// decays alone; their ADSR columns do not reach the sound.
const Shape kShapes[static_cast<int>(Instrument::Count)] = {
    // attack  decay  sus   release  decayA decayB decayC  tail
    {0.001f, 0.0f, 1.0f, 0.05f, 0.25f, 0.55f, 0.012f, 0.6f},  // Kick: pitch, body, click
    {0.001f, 0.0f, 1.0f, 0.05f, 0.05f, 0.18f, 0.30f, 0.4f},   // Snare: pitch, body, noise
    {0.001f, 0.0f, 1.0f, 0.05f, 0.07f, 1.0f, 1.0f, 0.12f},    // ClosedHat
    {0.001f, 0.0f, 1.0f, 0.05f, 0.50f, 1.0f, 1.0f, 0.6f},     // OpenHat
    {0.002f, 0.0f, 1.0f, 0.05f, 2.6f, 1.0f, 1.0f, 2.9f},      // Crash
    {0.001f, 0.0f, 1.0f, 0.05f, 0.30f, 1.6f, 1.1f, 2.0f},     // Hit: pitch, boom, stab
    {0.005f, 0.0f, 1.0f, 0.05f, 0.40f, 3.0f, 1.2f, 3.2f},     // Boom: pitch, body, rumble
    {0.010f, 0.0f, 1.0f, 0.05f, 1.0f, 1.0f, 1.0f, 0.08f},     // Riser
    {0.003f, 0.4f, 0.65f, 0.09f, 0.35f, 1.0f, 1.0f, 0.14f},   // Bass: filter envelope
    {0.50f, 1.5f, 0.85f, 1.0f, 1.0f, 1.0f, 1.0f, 1.4f},       // Pad
    {0.002f, 0.35f, 0.0f, 0.08f, 0.25f, 1.0f, 1.0f, 0.4f},    // Pluck: filter envelope
    {0.010f, 0.5f, 0.75f, 0.25f, 0.30f, 1.0f, 1.0f, 0.4f},    // Lead: filter envelope
    {0.002f, 10.0f, 1.0f, 0.4f, 1.2f, 2.5f, 1.0f, 0.6f},      // Bell: index, body
    {1.50f, 2.0f, 0.9f, 2.5f, 1.0f, 1.0f, 1.0f, 3.4f},        // Drone
};

const Shape& ShapeOf(Instrument instrument)
{
    return kShapes[static_cast<int>(instrument)];
}

// The drums with a body: kick, snare and the distant boom.
constexpr ThumpSound kKick = {44.0f, 120.0f, 1.5f, 0.4f, 1.0f, NoiseBand::Low, 2500.0f, 0.7f};
constexpr ThumpSound kSnare = {175.0f, 70.0f, 0.55f, 0.75f, 22.0f, NoiseBand::High, 1800.0f, 0.8f};
constexpr ThumpSound kBoom = {34.0f, 32.0f, 0.9f, 0.6f, 220.0f, NoiseBand::Low, 180.0f, 0.7f};

// The six square oscillators of an analogue cymbal, tuned to inharmonic ratios.
const float kMetalHz[6] = {349.0f, 517.5f, 628.3f, 888.6f, 918.0f, 1360.0f};

// Updates fall where age is a multiple of 32, about every 0.7 ms. Age 0 is one of them, so such
// parameters are set before the first sample, and since age runs on across blocks the block size
// does not move them.
constexpr int32_t kControlPeriod = 32;  // frames between updates of slowly moving parameters

// Soft clipper close to tanh (a Padé approximant); it meets ±1 with a flat slope at |x| = 3.
float Saturate(float x)
{
    // Beyond 3 the fraction would climb past 1 again, so it is cut where it meets 1: 3 * 36 / 108
    // = 1.
    if (x >= 3.0f) return 1.0f;
    if (x <= -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

}  // namespace

int32_t NoteTail(Instrument instrument)
{
    return static_cast<int32_t>(ShapeOf(instrument).tail * static_cast<float>(kSampleRate));
}

// Fixes the voice's whole life in advance: total is the note's length plus its tail. The generator
// seeded here gives first the oscillator phases and then the noise, so the same note and seed
// sound the same again.
Voice::Voice(const Note& n, uint32_t seed)
    : note(n), total(std::max(n.length, 0) + NoteTail(n.instrument)), hz(NoteToHz(n.pitch)), prng(seed),
      amp(ShapeOf(n.instrument).attack, ShapeOf(n.instrument).decay, ShapeOf(n.instrument).sustain,
          ShapeOf(n.instrument).release),
      decayA(ShapeOf(n.instrument).decayA), decayB(ShapeOf(n.instrument).decayB), decayC(ShapeOf(n.instrument).decayC)
{
    // Free-running oscillators start at random phases so that stacked voices do not sum in phase.
    for (Oscillator& o : osc) o = Oscillator(prng.Unit());
    // Sets what stays constant over the note; moving parameters wait for the first frame in
    // Render. It has to follow the loop above, because assigning a new Oscillator also resets its
    // frequency to 0.
    switch (note.instrument) {
    case Instrument::Kick:
    case Instrument::Hit:  // the kick's noise under its burst
    case Instrument::Boom:
    case Instrument::Snare: {
        const ThumpSound& sound = note.instrument == Instrument::Boom ? kBoom
            : note.instrument == Instrument::Snare                    ? kSnare
                                                                      : kKick;
        osc[0] = Oscillator(0.0f);  // sine bodies start at a zero crossing
        // Thump relies on this filter setting, so the sound chosen here must be the one Render
        // passes to it.
        filterA.Set(sound.noiseHz, sound.noiseQ);
        break;
    }
    case Instrument::ClosedHat:
    case Instrument::OpenHat:
    case Instrument::Crash:
        // The hats use the crash's six frequencies raised by 1.7: 349 Hz becomes 593.3 Hz.
        for (int i = 0; i < 6; ++i)
            osc[i].SetFrequency(kMetalHz[i] * (note.instrument == Instrument::Crash ? 1.0f : 1.7f));
        filterA.Set(note.instrument == Instrument::Crash ? 7000.0f : 9500.0f, 1.2f);
        filterB.Set(note.instrument == Instrument::Crash ? 4500.0f : 7000.0f, 0.7f);
        filterC.Set(4500.0f, 0.7f);
        break;
    case Instrument::Bass:
        osc[0].SetFrequency(hz);
        osc[1].SetFrequency(hz * 0.5f);
        break;
    case Instrument::Pad:
        // The low cut keeps stacked pad notes from piling up in the bass range.
        lowCutL.Set(170.0f);
        lowCutR.Set(170.0f);
        // The outer oscillators sit 11 cents below and above the middle one. At A4 they run at
        // about 437.2 and 442.8 Hz against 440, which gives a slow beating.
        osc[0].SetFrequency(NoteToHz(note.pitch - 0.11f));
        osc[1].SetFrequency(hz);
        osc[2].SetFrequency(NoteToHz(note.pitch + 0.11f));
        break;
    case Instrument::Pluck:
        osc[0].SetFrequency(hz);
        osc[1].SetFrequency(NoteToHz(note.pitch + 0.07f));
        break;
    case Instrument::Bell:
        // Carrier and modulator both start at phase 0, so the strike begins the same way on each
        // note.
        osc[0] = Oscillator(0.0f);
        osc[1] = Oscillator(0.0f);
        // A modulator at a non-integer ratio yields inharmonic partials, which make the tone
        // metallic.
        osc[1].SetFrequency(hz * 3.5f);
        break;
    case Instrument::Drone:
        osc[0].SetFrequency(hz);
        osc[1].SetFrequency(hz * 0.5f);
        filterA.Set(220.0f + 900.0f * note.brightness, 0.7f);
        break;
    // Lead and Riser have no constant setting; Render gives them theirs at age 0.
    default: break;
    }
}

// Constant-power panning: the squares of both gains add up to 1, so loudness holds across the
// field. The centre gives 0.707 each, a pan of 0.5 gives 0.5 left and 0.866 right. Pan must lie in
// [-1, 1], or a root turns negative inside.
float Voice::PanLeft() const
{
    return std::sqrt(0.5f * (1.0f - note.pan));
}

float Voice::PanRight() const
{
    return std::sqrt(0.5f * (1.0f + note.pan));
}

// Adds to the buffers instead of overwriting them, so voices can be summed in place. It picks up
// at the age the last block reached and leaves the rest of the block untouched once total is
// reached.
template <typename SampleFn>
void Voice::Run(float* left, float* right, int32_t frames, SampleFn sample)
{
    const float v = note.velocity;
    for (int32_t i = 0; i < frames && age < total; ++i, ++age) {
        // Comes before the sample is made, so the release already shapes this frame. At length 0
        // the level is still 0, the envelope ends at once, and instruments scaled by it stay
        // silent.
        if (age == note.length) amp.Release();
        float l = 0.0f, r = 0.0f;
        sample(static_cast<float>(age) / static_cast<float>(kSampleRate), l, r);
        left[i] += v * l;
        right[i] += v * r;
    }
}

// Places a single signal in the stereo field. Instruments that call Run directly build their own
// two channels, and note.pan does not act on them.
template <typename SampleFn>
void Voice::RunMono(float* left, float* right, int32_t frames, SampleFn sample)
{
    const float pl = PanLeft(), pr = PanRight();
    Run(left, right, frames, [&](float t, float& l, float& r) {
        const float m = sample(t);
        l = m * pl;
        r = m * pr;
    });
}

float Voice::Metal()
{
    float sum = 0.0f;
    for (Oscillator& o : osc) sum += o.Next(Wave::Square);
    return filterA.Process(sum * (1.0f / 6.0f)).band;
}

// The pitch falls from baseHz + sweepHz towards baseHz as decayA runs out. The onset ramp starts
// at 0 and takes out the click of noise that would begin at full level; onsetFrames must be above
// 0.
float Voice::Thump(const ThumpSound& s)
{
    osc[0].SetFrequency(s.baseHz + s.sweepHz * decayA.Next());
    const float body = osc[0].Next(Wave::Sine) * decayB.Next();
    const Svf::Outputs noise = filterA.Process(prng.Bipolar());
    const float onset = std::min(1.0f, static_cast<float>(age) / s.onsetFrames);
    return onset *
        (s.bodyMix * body + s.noiseMix * (s.band == NoiseBand::High ? noise.high : noise.low) * decayC.Next());
}

// Continues the note by up to the given number of frames. Each sampler must call every envelope,
// oscillator and filter it uses exactly once per frame: a second call would run that envelope or
// pitch at double speed.
void Voice::Render(float* left, float* right, int32_t frames)
{
    switch (note.instrument) {
    case Instrument::Kick: RunMono(left, right, frames, [&](float) { return Saturate(Thump(kKick)); }); break;
    case Instrument::Snare: RunMono(left, right, frames, [&](float) { return Thump(kSnare); }); break;
    case Instrument::ClosedHat:
    case Instrument::OpenHat:
        RunMono(left, right, frames, [&](float) {
            const float ring = Metal();
            const float hiss = filterB.Process(prng.Bipolar()).high;
            const float onset = std::min(1.0f, static_cast<float>(age) / 44.0f);
            return onset * decayA.Next() * (0.6f * ring + 0.5f * hiss);
        });
        break;
    case Instrument::Crash:
        Run(left, right, frames, [&](float, float& l, float& r) {
            const float ring = Metal();
            // The amp envelope holds at 1 until the note's length is over, so a short note chokes
            // the cymbal.
            const float e = decayA.Next() * amp.Next();
            l = e * (0.35f * ring + 0.55f * filterB.Process(prng.Bipolar()).high);
            r = e * (0.35f * ring + 0.55f * filterC.Process(prng.Bipolar()).high);
        });
        break;
    case Instrument::Hit:
        Run(left, right, frames, [&](float, float& l, float& r) {
            osc[0].SetFrequency(38.0f + 70.0f * decayA.Next());
            // Saturating before the decay keeps the drive constant, so the boom fades without
            // changing its tone.
            const float boom = Saturate(1.3f * osc[0].Next(Wave::Sine)) * decayB.Next();
            const float stabEnv = decayC.Next();
            if ((age % kControlPeriod) == 0) {
                // Minor chord two octaves wide above the root, the filter closing as it decays.
                static const float kIntervals[5] = {12.0f, 19.0f, 24.0f, 27.0f, 31.0f};
                // Oscillators 1, 3 and 5 are tuned slightly flat, 2 and 4 slightly sharp. Left
                // takes the flat ones and right the sharp ones, with the top note shared 0.7 to
                // 0.3, which spreads the chord.
                for (int k = 0; k < 5; ++k)
                    osc[k + 1].SetFrequency(NoteToHz(note.pitch + kIntervals[k] + (k % 2 ? 0.08f : -0.08f)));
                filterB.Set(350.0f + 6500.0f * stabEnv * stabEnv, 0.9f);
                filterC.Set(350.0f + 6500.0f * stabEnv * stabEnv, 0.9f);
            }
            const float top = osc[5].Next(Wave::Saw);
            const float sl = osc[1].Next(Wave::Saw) + osc[3].Next(Wave::Saw) + 0.7f * top;
            const float sr = osc[2].Next(Wave::Saw) + osc[4].Next(Wave::Saw) + 0.3f * top;
            // The cube makes the burst fall three times as fast as the stab: 60 dB in about 0.37 s
            // instead of 1.1 s.
            const float burst = filterA.Process(prng.Bipolar()).low * stabEnv * stabEnv * stabEnv;
            const float onset = std::min(1.0f, static_cast<float>(age) / 44.0f);
            l = 0.8f * boom + onset * (0.22f * stabEnv * filterB.Process(sl).low + 0.5f * burst);
            r = 0.8f * boom + onset * (0.22f * stabEnv * filterC.Process(sr).low + 0.5f * burst);
        });
        break;
    case Instrument::Boom: RunMono(left, right, frames, [&](float) { return Thump(kBoom); }); break;
    case Instrument::Riser:
        Run(left, right, frames, [&](float, float& l, float& r) {
            // Stays at 1 through the tail; a length of 0 would otherwise divide by zero.
            const float progress =
                note.length > 0 ? std::min(1.0f, static_cast<float>(age) / static_cast<float>(note.length)) : 1.0f;
            if ((age % kControlPeriod) == 0) {
                // Rises by equal musical intervals in equal times: 200 Hz at the start, about 1265
                // Hz halfway, 8000 Hz at the end.
                const float cutoff = 200.0f * std::pow(40.0f, progress);
                filterA.Set(cutoff, 2.0f);
                filterB.Set(cutoff * 1.06f, 2.0f);
            }
            const float e = amp.Next() * progress * progress;
            l = e * filterA.Process(prng.Bipolar()).band;
            r = e * filterB.Process(prng.Bipolar()).band;
        });
        break;
    case Instrument::Bass:
        RunMono(left, right, frames, [&](float) {
            const float fenv = decayA.Next();
            // The cutoff follows the pitch, so low and high notes keep a similar tone. For 55 Hz
            // and brightness 0.5 it starts at 1262.5 Hz and sinks towards 162.5 Hz.
            if ((age % kControlPeriod) == 0) filterA.Set(hz * 1.5f + 80.0f + note.brightness * 2200.0f * fenv, 1.1f);
            const float raw = 0.65f * osc[0].Next(Wave::Saw) + 0.3f * osc[1].Next(Wave::Square);
            return Saturate(1.4f * filterA.Process(raw).low) * amp.Next();
        });
        break;
    case Instrument::Pad:
        Run(left, right, frames, [&](float t, float& l, float& r) {
            if ((age % kControlPeriod) == 0) {
                // Swings the cutoff by a quarter either way, once in about 4.8 s: at brightness
                // 0.5 between 1800 and 3000 Hz.
                const float lfo = 1.0f + 0.25f * std::sin(2.0f * kPi * 0.21f * t);
                const float cutoff = (300.0f + note.brightness * 4200.0f) * lfo;
                filterA.Set(cutoff, 0.8f);
                filterB.Set(cutoff * 1.04f, 0.8f);
            }
            const float s0 = osc[0].Next(Wave::Saw), s1 = osc[1].Next(Wave::Saw), s2 = osc[2].Next(Wave::Saw);
            const float e = amp.Next();
            // The middle oscillator goes to both sides, the flat one only left and the sharp one
            // only right, which gives width around a stable centre.
            l = e * lowCutL.High(filterA.Process(s0 + 0.6f * s1).low);
            r = e * lowCutR.High(filterB.Process(s2 + 0.6f * s1).low);
        });
        break;
    case Instrument::Pluck:
        RunMono(left, right, frames, [&](float) {
            const float fenv = decayA.Next();
            // Squaring halves the envelope's fall time to 0.125 s, so the filter snaps shut.
            if ((age % kControlPeriod) == 0) filterA.Set(hz + 200.0f + note.brightness * 7000.0f * fenv * fenv, 1.8f);
            const float raw = 0.6f * osc[0].Next(Wave::Saw) + 0.4f * osc[1].Next(Wave::Square);
            return filterA.Process(raw).low * amp.Next();
        });
        break;
    case Instrument::Lead:
        RunMono(left, right, frames, [&](float t) {
            const float fenv = decayA.Next();
            if ((age % kControlPeriod) == 0) {
                // Vibrato sets in after 0.2 s and reaches its full 0.18 semitones a third of a
                // second later, so short notes stay steady. At 0.3 s the depth is 0.054.
                const float depth = 0.18f * std::min(1.0f, std::max(0.0f, (t - 0.2f) * 3.0f));
                const float vibrato = depth * std::sin(2.0f * kPi * 5.5f * t);
                osc[0].SetFrequency(NoteToHz(note.pitch + vibrato));
                osc[1].SetFrequency(NoteToHz(note.pitch + vibrato + 0.12f));
                osc[2].SetFrequency(NoteToHz(note.pitch + vibrato - 12.0f));
                filterA.Set(900.0f + note.brightness * 4500.0f + 2000.0f * fenv, 1.2f);
            }
            const float raw =
                0.5f * osc[0].Next(Wave::Saw) + 0.5f * osc[1].Next(Wave::Saw) + 0.3f * osc[2].Next(Wave::Square);
            return filterA.Process(raw).low * amp.Next();
        });
        break;
    case Instrument::Bell:
        RunMono(left, right, frames, [&](float) {
            // The index dies away in less than half the time of the body, 1.2 s against 2.5 s, so
            // a bright strike mellows into a nearly pure tone.
            const float index = (0.4f + 2.4f * note.brightness) * decayA.Next();
            const float mod = osc[1].Next(Wave::Sine);
            // Scaling by the modulator's ratio 3.5 makes index the true modulation index. At 1.6
            // the factor swings between -4.6 and 6.6; Oscillator::Next copes with the negative
            // step.
            osc[0].SetFrequency(hz * (1.0f + index * 3.5f * mod));
            return osc[0].Next(Wave::Sine) * decayB.Next() * amp.Next();
        });
        break;
    case Instrument::Drone:
        RunMono(left, right, frames, [&](float) {
            const float raw = 0.7f * osc[0].Next(Wave::Triangle) + 0.6f * osc[1].Next(Wave::Sine);
            return filterA.Process(raw).low * amp.Next();
        });
        break;
    // No sound to make: moving age to total ends the voice at once.
    case Instrument::Count: age = total; break;
    }
}

}  // namespace music
