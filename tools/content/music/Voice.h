// The instruments: one sounding note (a voice) of each, rendered block by block.
#pragma once

#include "Synth.h"

#include <cstdint>

namespace music {

enum class Instrument : uint8_t {
    Kick,       // sine with a falling pitch
    Snare,      // tone body and band-passed noise
    ClosedHat,  // short high noise with a metallic ring
    OpenHat,    // the same, longer
    Crash,      // wide, long, bright noise and metal
    Hit,        // the big accent: boom, detuned minor chord stab and noise burst
    Boom,       // distant low drum for the slow close
    Riser,      // noise sweeping upwards over the note's length
    Bass,       // saw and sub square through a low-pass with its own envelope
    Pad,        // three detuned saws spread across the stereo field, slow envelope
    Pluck,      // short saw/square note for arpeggios, filter snapping shut
    Lead,       // two detuned saws with delayed vibrato
    Bell,       // two-operator FM bell
    Drone,      // soft triangle and sine, very slow envelope
    Count
};

// One note of the score. `start` and `length` are in frames; drums ignore `length`.
struct Note {
    Instrument instrument = Instrument::Kick;
    int64_t start = 0;
    int32_t length = 0;
    float pitch = 60.0f;      // note number, A4 = 69
    float velocity = 1.0f;    // 0 … 1
    float brightness = 0.5f;  // 0 … 1: filter opening
    float pan = 0.0f;         // -1 left … 1 right
};

// Frames a note keeps sounding after its length (its release or decay).
int32_t NoteTail(Instrument instrument);

// The noise filter's output a drum uses.
enum class NoiseBand : uint8_t { Low, High };

// A drum made of a sine body falling from base + sweep to base, with filtered noise and a soft onset.
struct ThumpSound {
    float baseHz, sweepHz;    // the body's pitch: base, plus the sweep at the start
    float bodyMix, noiseMix;  // levels of the body and of the noise
    float onsetFrames;        // frames over which the sound fades in
    NoiseBand band;           // the noise filter's output used
    float noiseHz, noiseQ;    // the noise filter
};

// A sounding note. Render adds the next frames of the note to the two channels; the voice is done
// once it has produced length + tail frames.
class Voice {
public:
    Voice(const Note& note, uint32_t seed);
    void Render(float* left, float* right, int32_t frames);
    bool Done() const { return age >= total; }
    const Note& GetNote() const { return note; }

private:
    template <typename SampleFn>
    void Run(float* left, float* right, int32_t frames, SampleFn sample);  // sample(t, l, r)
    template <typename SampleFn>
    void RunMono(float* left, float* right, int32_t frames, SampleFn sample);  // sample(t), panned
    float Metal();  // the six detuned squares through the ring filter
    float Thump(const ThumpSound& sound);
    float PanLeft() const;
    float PanRight() const;

    Note note;
    int32_t age = 0;
    int32_t total;
    float hz;
    Prng prng;
    Oscillator osc[6];
    Adsr amp;
    Decay decayA, decayB, decayC;
    Svf filterA, filterB, filterC;
    OnePole lowCutL, lowCutR;
};

}  // namespace music
