// The arranger: layers of patterns over a section's chords, turned into notes; the notation they use.
#pragma once

#include "Synth.h"
#include "Voice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace music {

constexpr int32_t kStepFrames = 4410;  // a sixteenth note at 150 beats a minute: every step is 0.1 s
constexpr int32_t kEnd = 1 << 20;      // a layer bound meaning "the end of the section"

enum class LayerKind : uint8_t {
    Drum,    // pattern of hits: 'X' 1.0, 'x' 0.8, 'o' 0.5, ',' 0.3, '.' rest
    Bass,    // 'r' root, 'o' root an octave up, 'f' fifth, '-' hold, '.' rest
    Arp,     // digits index the chord tones, climbing octaves; '-' hold, '.' rest
    Pad,     // every chord tone held for the chord
    Root,    // the chord's bass note held for the chord
    Melody,  // "name:steps" tokens, starting at the layer's start
    Hits,    // one note at each listed step of the section, on the chord's bass
    Sweep,   // one note over the whole layer
};

struct Layer {
    LayerKind kind;
    Instrument instrument;
    const char* pattern;
    int32_t from = 0;  // steps from the section's start; negative counts back from its end
    int32_t to = kEnd;
    float gainFrom = 1.0f, gainTo = 1.0f;
    float brightFrom = 0.5f, brightTo = 0.5f;
    int32_t transpose = 0;
    float pan = 0.0f;              // arpeggios and hats alternate between +pan and -pan; pads spread over ±pan
    const char* chords = nullptr;  // instead of the section's
    int32_t chordSteps = 0;

    Layer Span(int32_t f, int32_t t) const
    {
        Layer c = *this;
        c.from = f;
        c.to = t;
        return c;
    }
    Layer Gain(float a, float b) const
    {
        Layer c = *this;
        c.gainFrom = a;
        c.gainTo = b;
        return c;
    }
    Layer Gain(float a) const { return Gain(a, a); }
    Layer Bright(float a, float b) const
    {
        Layer c = *this;
        c.brightFrom = a;
        c.brightTo = b;
        return c;
    }
    Layer Bright(float a) const { return Bright(a, a); }
    Layer Shift(int32_t semitones) const
    {
        Layer c = *this;
        c.transpose = semitones;
        return c;
    }
    Layer Pan(float p) const
    {
        Layer c = *this;
        c.pan = p;
        return c;
    }
    Layer Chords(const char* text, int32_t steps) const
    {
        Layer c = *this;
        c.chords = text;
        c.chordSteps = steps;
        return c;
    }
};

inline Layer Drum(Instrument instrument, const char* pattern)
{
    return {LayerKind::Drum, instrument, pattern};
}
inline Layer Bass(const char* pattern)
{
    return {LayerKind::Bass, Instrument::Bass, pattern};
}
inline Layer Arp(const char* pattern)
{
    return {LayerKind::Arp, Instrument::Pluck, pattern};
}
inline Layer Pad()
{
    return Layer{LayerKind::Pad, Instrument::Pad, ""}.Pan(0.5f);
}
inline Layer Drone()
{
    return Layer{LayerKind::Root, Instrument::Drone, ""}.Shift(12);
}
inline Layer Tune(Instrument instrument, const char* melody)
{
    return {LayerKind::Melody, instrument, melody};
}
inline Layer Hits(Instrument instrument, const char* steps)
{
    return {LayerKind::Hits, instrument, steps};
}
inline Layer Riser(int32_t from, int32_t to)
{
    return Layer{LayerKind::Sweep, Instrument::Riser, ""}.Span(from, to).Gain(0.8f);
}

struct Section {
    const char* name;
    int32_t start, end;  // steps from the start of the show
    int32_t anchor;      // a bar line of the section's grid
    const char* chords;
    int32_t chordSteps;
    std::vector<Layer> layers;
};

// Adds the notes of every layer of `section`. False with `error` set when a pattern cannot be read
// or a layer lies outside its section.
bool ArrangeSection(const Section& section, Prng& prng, std::vector<Note>& notes, std::string& error);

// A note name is a letter, optional '#' or 'b', and an octave: "A4" is 69, "c#5" is 73. Returns
// false on anything else.
bool ParseNoteName(const std::string& text, int32_t& note);

// A melody: space-separated "name:steps" tokens, ".:steps" for a rest.
struct MelodyNote {
    int32_t note;  // -1 for a rest
    int32_t steps;
};
bool ParseMelody(const char* text, std::vector<MelodyNote>& melody, std::string& error);

// A chord progression: space-separated "bass:tone,tone,…" chords.
struct Chord {
    int32_t bass;
    std::vector<int32_t> tones;
};
bool ParseChords(const char* text, std::vector<Chord>& chords, std::string& error);

}  // namespace music
