// The soundtrack's score: sections, chords, patterns and melodies, written as data and turned into notes.
//
// Time runs in sixteenth-note steps of 0.1 s (150 beats a minute), so every change of picture in
// the show falls on a step. Each section has its own bar grid (its anchor): sections that lead
// into something are anchored at their end, so their last bar lands on the change.
#include "Score.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace music {

namespace {

constexpr int32_t kEnd = 1 << 20;  // a layer bound meaning "the end of the section"

// ---------------------------------------------------------------------------------------------
// Harmony and melodies.

// Bass note, then the chord tones. Pads play the tones, arpeggios climb through them.
const char* const kDream = "A1:A3,C4,E4,B4 F1:F3,A3,C4,E4 D2:D3,F3,A3,E4 E1:E3,G#3,B3,D4";
const char* const kDrive =
    "A1:A3,C4,E4 F1:F3,A3,C4 G1:G3,B3,D4 E1:E3,G3,B3 D2:D3,F3,A3 F1:F3,A3,C4 G1:G3,B3,D4 E1:E3,G#3,B3";
const char* const kFalcon = "D2:D3,F3,A3,C4 A#1:A#2,D3,F3,A3 C2:C3,E3,G3,A#3 A1:A2,C3,E3,G3";
const char* const kGreetz = "E1:E3,G3,B3,D4 A1:G3,A3,C4,E4 D2:F3,A3,C4,D4 G1:F3,G3,B3,D4";
const char* const kCity = "F1:F3,A3,C4,E4 G1:G3,B3,D4,F4 E1:E3,G3,B3,D4 A1:A3,C4,E4,G4";
const char* const kZen = "F1:F3,A3,C4,E4 E1:E3,G#3,B3,D4";
const char* const kMary = "D2:D3,F3,A3 A#1:A#2,D3,F3 G1:G2,A#2,D3 A1:A2,C#3,E3";
const char* const kWars =
    "A1:A2,E3,A3,C4 F1:F2,C3,A3,C4 D2:D3,F3,A3,D4 E1:E2,B2,E3,G#3 "
    "A1:A2,E3,A3,C4 C2:C3,G3,C4,E4 F1:F2,C3,A3,C4 E1:E2,B2,E3,G#3";
const char* const kLastChord = "A1:A2,E3,A3,C4";

const char* const kTitleTheme =
    "e5:3 a5:3 c6:2 b5:4 a5:2 g5:2  a5:6 c6:2 f5:4 e5:2 f5:2  g5:3 d5:3 g5:2 b5:4 a5:2 g5:2  "
    "e5:8 .:4 b4:2 d5:2  f5:3 e5:3 d5:2 a5:4 f5:2 e5:2  c6:6 a5:2 f5:4 a5:2 c6:2  "
    "d6:3 b5:3 g5:2 d6:4 c6:2 b5:2  g#5:8 e5:4 b5:4";
const char* const kFalconTheme =
    "d5:2 f5:2 a5:4 g5:2 f5:2 e5:2 f5:2  d5:6 f5:2 a#5:4 a5:2 f5:2  "
    "g5:3 e5:3 c5:2 g5:4 a5:2 a#5:2  a5:8 e5:4 c5:2 e5:2";
const char* const kFalconBells = "a5:4 d6:4 f6:8  f6:4 d6:4 a#5:8  g5:4 c6:4 e6:8  e6:4 c6:4 a5:8";
const char* const kCityTheme =
    "c6:4 a5:2 c6:2 e6:4 c6:4  d6:4 b5:2 d6:2 g6:6 f6:2  e6:6 d6:2 b5:4 g5:4  a5:12 .:4  "
    "a5:2 c6:2 f6:4 e6:2 c6:2 a5:4  b5:2 d6:2 g6:4 f6:2 d6:2 b5:4  g5:4 b5:4 e6:4 d6:4  c6:6 b5:2 a5:8";
const char* const kMaryTheme = "a4:6 d5:6 f5:4  f5:4 d5:4 a#4:8  g4:6 a#4:4 d5:6  c#5:8 e5:4 a4:4";
const char* const kGreetzBells =
    "b5:4 .:4 e6:4 .:4 d6:8 b5:8  c6:4 .:4 e6:4 .:4 g6:8 e6:8  "
    "a5:4 .:4 d6:4 .:4 f6:8 a6:8  g6:16 d6:8 b5:8";
const char* const kDreamBells =
    "e5:6 .:2 b5:6 .:2 c6:16  c6:6 .:2 e6:6 .:2 a5:16  d6:6 .:2 a5:6 .:2 f5:16  g#5:6 .:2 b5:6 .:2 e5:16";
const char* const kZenBells = "g5:4 c6:4 e6:8 .:8 d6:4 c6:4 a5:8  .:8 g#5:4 b5:4 e6:16 .:8";
const char* const kWarsTheme =
    ".:120  f4:24 a4:12 d5:24  b4:24 g#4:12 e4:24  .:12 e5:24 d5:12 c5:12  e5:24 g5:12 e5:24  "
    "c5:24 a4:12 f4:24  g#4:36 e4:24";
const char* const kFarewell = "e5:12 a5:12 c6:60";

// The four accents of the tutti section, in steps from its start.
const char* const kTuttiAccents = "16 32 52 76";
constexpr int32_t kTuttiStart = 1900;

// ---------------------------------------------------------------------------------------------
// Layers and sections.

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
    float pan = 0.0f;  // arpeggios and hats alternate between +pan and -pan; pads spread over ±pan
    const char* chords = nullptr;  // instead of the section's
    int32_t chordSteps = 0;

    Layer Span(int32_t f, int32_t t) const { Layer c = *this; c.from = f; c.to = t; return c; }
    Layer Gain(float a, float b) const { Layer c = *this; c.gainFrom = a; c.gainTo = b; return c; }
    Layer Gain(float a) const { return Gain(a, a); }
    Layer Bright(float a, float b) const { Layer c = *this; c.brightFrom = a; c.brightTo = b; return c; }
    Layer Bright(float a) const { return Bright(a, a); }
    Layer Shift(int32_t semitones) const { Layer c = *this; c.transpose = semitones; return c; }
    Layer Pan(float p) const { Layer c = *this; c.pan = p; return c; }
    Layer Chords(const char* text, int32_t steps) const
    {
        Layer c = *this;
        c.chords = text;
        c.chordSteps = steps;
        return c;
    }
};

Layer Drum(Instrument instrument, const char* pattern) { return {LayerKind::Drum, instrument, pattern}; }
Layer Bass(const char* pattern) { return {LayerKind::Bass, Instrument::Bass, pattern}; }
Layer Arp(const char* pattern) { return {LayerKind::Arp, Instrument::Pluck, pattern}; }
Layer Pad() { return Layer{LayerKind::Pad, Instrument::Pad, ""}.Pan(0.5f); }
Layer Drone() { return Layer{LayerKind::Root, Instrument::Drone, ""}.Shift(12); }
Layer Tune(Instrument instrument, const char* melody) { return {LayerKind::Melody, instrument, melody}; }
Layer Hits(Instrument instrument, const char* steps) { return {LayerKind::Hits, instrument, steps}; }
Layer Riser(int32_t from, int32_t to) { return Layer{LayerKind::Sweep, Instrument::Riser, ""}.Span(from, to).Gain(0.8f); }

struct Section {
    const char* name;
    int32_t start, end;  // steps from the start of the show
    int32_t anchor;      // a bar line of the section's grid
    const char* chords;
    int32_t chordSteps;
    std::vector<Layer> layers;
};

// Drum patterns shared by several sections.
const char* const kFour = "X...X...X...X...";
const char* const kBackbeat = "....X.......X...";
const char* const kHats16 = "x,o,x,o,x,o,x,o,";
const char* const kOffbeat = "..x...x...x...x.";
const char* const kRoll = "XXXXXXXXXXXXXXXX";
const char* const kFill = "x.x.x.x.xxxxXXXX";

// The full groove of the driving sections over [from, to).
std::vector<Layer> DriveKit(int32_t from, int32_t to, const char* bass)
{
    return {
        Drum(Instrument::Kick, kFour).Span(from, to),
        Drum(Instrument::Snare, kBackbeat).Span(from, to),
        Drum(Instrument::ClosedHat, kHats16).Span(from, to).Pan(0.25f),
        Drum(Instrument::OpenHat, kOffbeat).Span(from, to).Gain(0.8f).Pan(-0.3f),
        Bass(bass).Span(from, to).Bright(0.55f),
    };
}

// A change of section with a crash and a big hit, on the chord's bass.
std::vector<Layer> Impact(const char* steps)
{
    return {Hits(Instrument::Crash, steps), Hits(Instrument::Hit, steps)};
}

// A quiet interlude under a credits page that rolls into the next section.
std::vector<Layer> Breakdown()
{
    return {
        Pad().Bright(0.3f, 0.45f).Gain(0.9f),
        Bass("r---------------").Bright(0.2f).Gain(0.6f),
        Drum(Instrument::ClosedHat, kOffbeat).Gain(0.45f).Pan(0.3f),
        Arp("0.1.2.1.3.1.2.1.").Shift(12).Bright(0.25f, 0.5f).Gain(0.6f).Pan(0.4f),
        Drum(Instrument::Snare, kFill).Span(-16, kEnd).Gain(0.3f, 0.75f),
        Riser(-32, kEnd).Gain(0.5f),
    };
}

void Append(std::vector<Layer>& to, const std::vector<Layer>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

std::vector<Section> BuildSections()
{
    std::vector<Section> s;

    // 0 – 10 s: the opening caption. Slow swell out of silence.
    s.push_back({"opening", 0, 100, 620, kDream, 32, {
        Pad().Bright(0.05f, 0.3f).Gain(0.6f, 0.85f),
        Drone().Gain(0.5f, 0.8f),
    }});

    // 10 – 62 s: the flower. Dreamy, then the build-up that lands on the title.
    s.push_back({"flower", 100, 620, 620, kDream, 32, {
        Pad().Bright(0.3f, 0.75f).Gain(0.85f, 1.0f),
        Drone().Span(0, -128).Gain(0.8f),
        Tune(Instrument::Bell, kDreamBells).Span(76, -64).Bright(0.35f).Pan(0.3f),
        Arp("0.1.2.4.3.1.2.4.").Shift(12).Span(204, kEnd).Bright(0.15f, 0.8f).Gain(0.6f, 1.0f).Pan(0.35f),
        Drum(Instrument::ClosedHat, kOffbeat).Span(-256, -16).Gain(0.4f, 1.0f).Pan(0.25f),
        Bass("..r...r...r...r.").Span(-128, -16).Bright(0.3f, 0.6f).Gain(0.8f),
        Drum(Instrument::Kick, kFour).Span(-128, -16),
        Drum(Instrument::Snare, "X...X...X...X...").Span(-64, -32).Gain(0.35f, 0.55f),
        Drum(Instrument::Snare, "X.X.X.X.X.X.X.X.").Span(-32, -16).Gain(0.55f, 0.75f),
        Drum(Instrument::Snare, kRoll).Span(-16, kEnd).Gain(0.6f, 0.85f),
        Riser(-64, kEnd),
    }});

    // 62 – 91 s: the title. Full drive with the main theme.
    {
        Section t{"title", 620, 910, 620, kDrive, 16, {}};
        Append(t.layers, Impact("0"));
        Append(t.layers, DriveKit(0, -18, "r.rrr.rrr.rrr.ro"));
        t.layers.push_back(Drum(Instrument::Snare, kFill).Span(-18, -2).Gain(0.5f, 1.0f));
        t.layers.push_back(Drum(Instrument::Kick, kFour).Span(-18, -2));
        t.layers.push_back(Pad().Bright(0.55f).Gain(0.8f));
        t.layers.push_back(Arp("0123012301230123").Shift(12).Bright(0.6f).Gain(0.8f).Pan(0.4f).Span(0, -2));
        t.layers.push_back(Tune(Instrument::Lead, kTitleTheme).Span(0, 256).Bright(0.6f));
        s.push_back(t);
    }

    // 91 – 98 s: first credits page.
    s.push_back({"credits 1", 910, 980, 980, kFalcon, 16, Breakdown()});

    // 98 – 114 s: the logo. The groove comes back without its snare.
    s.push_back({"logo", 980, 1140, 980, kFalcon, 16, {
        Hits(Instrument::Crash, "0"),
        Hits(Instrument::Hit, "0").Gain(0.7f),
        Drum(Instrument::Kick, kFour).Span(0, -16),
        Drum(Instrument::ClosedHat, "x.o.x.o.x.o.x.o.").Span(0, -16).Pan(0.25f),
        Bass("r.o.r.o.r.o.r.o.").Span(0, -16).Bright(0.4f, 0.7f),
        Pad().Bright(0.45f).Gain(0.85f),
        Arp("0123123423453456").Shift(12).Bright(0.2f, 0.8f).Gain(0.75f).Pan(0.4f),
        Drum(Instrument::Snare, kRoll).Span(-16, kEnd).Gain(0.3f, 0.8f),
        Riser(-64, kEnd),
    }});

    // 114 – 140 s: the falcon, first flight.
    {
        Section f{"falcon", 1140, 1400, 1140, kFalcon, 16, {}};
        Append(f.layers, Impact("0"));
        Append(f.layers, DriveKit(0, -4, "r.ro.rr.r.ro.rrf"));
        f.layers.push_back(Drum(Instrument::Snare, "XXXX").Span(-4, kEnd).Gain(0.6f, 0.9f));
        f.layers.push_back(Pad().Bright(0.6f).Gain(0.8f));
        f.layers.push_back(Arp("0123012301230123").Shift(12).Bright(0.65f).Gain(0.8f).Pan(0.4f));
        f.layers.push_back(Tune(Instrument::Lead, kFalconTheme).Span(64, 256).Bright(0.6f));
        s.push_back(f);
    }

    // 140 – 148 s: second credits page.
    {
        Section c{"credits 2", 1400, 1480, 1400, kFalcon, 16, Breakdown()};
        c.layers.push_back(Tune(Instrument::Bell, kFalconBells).Span(0, 64).Bright(0.4f).Gain(0.8f).Pan(-0.3f));
        s.push_back(c);
    }

    // 148 – 165 s: the falcon again, a step higher in energy.
    {
        Section f{"falcon 2", 1480, 1650, 1650, kFalcon, 16, {}};
        Append(f.layers, Impact("0"));
        Append(f.layers, DriveKit(0, -16, "r.ro.rr.r.ro.rrf"));
        f.layers.push_back(Drum(Instrument::Snare, kFill).Span(-16, kEnd).Gain(0.6f, 1.0f));
        f.layers.push_back(Drum(Instrument::Kick, kFour).Span(-16, kEnd));
        f.layers.push_back(Pad().Bright(0.7f).Gain(0.8f));
        f.layers.push_back(Arp("0123432101234321").Shift(12).Bright(0.75f).Gain(0.8f).Pan(0.45f));
        f.layers.push_back(Tune(Instrument::Lead, kFalconTheme).Span(10, -32).Bright(0.7f));
        s.push_back(f);
    }

    // 165 – 190 s: the greetings. A broken beat, bells, and a rise into the tutti.
    s.push_back({"greetings", 1650, 1900, 1650, kGreetz, 32, {
        Hits(Instrument::Crash, "0").Gain(0.8f),
        Drum(Instrument::Kick, "X.....X...X.....X.....X..X...x..").Span(0, -26),
        Drum(Instrument::Snare, "....X.......X.......X.......X.o.").Span(0, -26),
        Drum(Instrument::ClosedHat, "x.oxx.oxx.oxx.ox").Span(0, -10).Pan(0.25f),
        Bass("r.....ro..r.r.o.").Span(0, -10).Bright(0.5f),
        Pad().Bright(0.5f).Gain(0.75f),
        Arp("0.3.1.4.2.5.3.6.").Shift(12).Span(32, -10).Bright(0.45f).Gain(0.75f).Pan(0.5f),
        Tune(Instrument::Bell, kGreetzBells).Span(64, -26).Bright(0.5f).Gain(0.9f).Pan(-0.2f),
        Drum(Instrument::Snare, kRoll).Span(-26, -10).Gain(0.4f, 0.9f),
        Riser(-42, kEnd),
    }});

    // 190 – 217 s: the tutti. Four accents on the flashes, then the main theme returns.
    {
        Section t{"tutti", kTuttiStart, 2170, kTuttiStart, kDrive, 16, {}};
        t.layers.push_back(Hits(Instrument::Crash, "0").Gain(0.7f));
        Append(t.layers, Impact(kTuttiAccents));
        t.layers.push_back(Pad().Bright(0.4f).Gain(0.7f));
        t.layers.push_back(Drum(Instrument::ClosedHat, "x.x.x.x.x.x.x.x.").Span(0, 80).Gain(0.4f).Pan(0.25f));
        t.layers.push_back(Bass("r---------------").Span(0, 80).Bright(0.25f).Gain(0.7f));
        Append(t.layers, DriveKit(80, -30, "r.rrr.rrr.rrr.ro"));
        t.layers.push_back(Drum(Instrument::Snare, kFill).Span(-30, -14).Gain(0.5f, 1.0f));
        t.layers.push_back(Drum(Instrument::Kick, kFour).Span(-30, -14));
        t.layers.push_back(Arp("0123012301230123").Shift(12).Span(80, -14).Bright(0.65f).Gain(0.8f).Pan(0.4f));
        t.layers.push_back(Tune(Instrument::Lead, kTitleTheme).Span(80, -14).Bright(0.65f));
        t.layers.push_back(Drum(Instrument::Snare, kRoll).Span(-14, kEnd).Gain(0.5f, 1.0f));
        s.push_back(t);
    }

    // 217 – 260 s: the city. Drive, a calm interlude under the zen picture, drive again.
    {
        Section c{"city", 2170, 2600, 2170, kCity, 16, {}};
        Append(c.layers, Impact("0"));
        Append(c.layers, DriveKit(0, 224, "r.or.ror.or.rofo"));
        c.layers.push_back(Pad().Span(0, 240).Bright(0.6f).Gain(0.8f));
        c.layers.push_back(Arp("0123432101234321").Shift(12).Span(0, 240).Bright(0.65f).Gain(0.8f, 0.4f).Pan(0.4f));
        c.layers.push_back(Tune(Instrument::Lead, kCityTheme).Shift(-12).Span(0, 224).Bright(0.6f));
        // The zen picture: no drums, bells over two long chords.
        c.layers.push_back(Pad().Span(240, 320).Chords(kZen, 40).Bright(0.25f).Gain(0.9f));
        c.layers.push_back(Drone().Span(240, 320).Chords(kZen, 40).Gain(0.7f));
        c.layers.push_back(Tune(Instrument::Bell, kZenBells).Span(240, 320).Bright(0.3f).Pan(0.25f));
        Append(c.layers, Impact("320"));
        Append(c.layers, DriveKit(320, -14, "r.or.ror.or.rofo"));
        c.layers.push_back(Pad().Span(320, kEnd).Bright(0.65f).Gain(0.8f));
        c.layers.push_back(Arp("0123432101234321").Shift(12).Span(320, -14).Bright(0.7f).Gain(0.8f).Pan(0.4f));
        c.layers.push_back(Tune(Instrument::Lead, kCityTheme).Shift(-12).Span(320, -14).Bright(0.65f));
        c.layers.push_back(Drum(Instrument::Snare, kFill).Span(-14, kEnd).Gain(0.5f, 1.0f));
        s.push_back(c);
    }

    // 260 – 267 s: third credits page.
    s.push_back({"credits 3", 2600, 2670, 2670, kMary, 16, Breakdown()});

    // 267 – 290 s: Bloody Mary. Darker, half-time.
    s.push_back({"bloody mary", 2670, 2900, 2670, kMary, 16, {
        Hits(Instrument::Crash, "0"),
        Hits(Instrument::Hit, "0"),
        Drum(Instrument::Kick, "X.........X.....X.........X..x..").Span(0, -22),
        Drum(Instrument::Snare, "........X.......").Span(0, -22),
        Drum(Instrument::ClosedHat, "x.o.x.o.x.o.x.o.").Span(0, -22).Pan(0.25f),
        Bass("r---..r.r---..o.").Span(0, -22).Bright(0.45f),
        Pad().Bright(0.4f).Gain(0.85f),
        Arp("0.1.2.1.0.1.2.1.").Shift(12).Span(0, -22).Bright(0.35f).Gain(0.7f).Pan(0.5f),
        Tune(Instrument::Lead, kMaryTheme).Span(64, 192).Bright(0.45f),
    }});

    // 290 – 308.5 s: the closing flower. Calm; the colours drain away.
    s.push_back({"closing flower", 2900, 3085, 2900, kDream, 32, {
        Pad().Bright(0.5f, 0.15f).Gain(1.0f, 0.7f),
        Drone().Gain(0.8f),
        Tune(Instrument::Bell, kDreamBells).Span(0, 128).Bright(0.3f).Gain(0.9f).Pan(0.3f),
        Arp("0.1.2.4.3.1.2.4.").Shift(12).Span(0, 145).Bright(0.3f, 0.1f).Gain(0.6f, 0.3f).Pan(0.35f),
    }});

    // 308.5 – 356.5 s: the wars. Sombre: a distant drum on each picture, a slow heartbeat.
    s.push_back({"wars", 3085, 3565, 3085, kWars, 60, {
        Hits(Instrument::Boom, "0 120 240 360"),
        Hits(Instrument::Boom, "60 180 300 420").Gain(0.5f),
        Pad().Bright(0.2f).Gain(0.9f),
        Drone().Gain(0.8f),
        Drum(Instrument::Kick, "X..o........").Span(0, 360).Gain(0.45f),
        Tune(Instrument::Lead, kWarsTheme).Bright(0.25f).Gain(0.85f),
    }});

    // 356.5 – 368 s: the closing text, fading out on the last chord.
    s.push_back({"end", 3565, kScoreSteps, 3565, kLastChord, 115, {
        Pad().Bright(0.15f).Gain(0.8f),
        Drone().Gain(0.8f),
        Tune(Instrument::Bell, kFarewell).Bright(0.25f).Gain(0.8f).Pan(-0.2f),
    }});
    return s;
}

// ---------------------------------------------------------------------------------------------
// Turning layers into notes.

// Pattern characters: drum hits and their velocities, bass notes and their intervals.
struct Symbol {
    char c;
    float value;
};
const Symbol kDrumSymbols[] = {{'X', 1.0f}, {'x', 0.8f}, {'o', 0.5f}, {',', 0.3f}};
const Symbol kBassSymbols[] = {{'r', 0.0f}, {'o', 12.0f}, {'f', 7.0f}};

template <size_t N>
bool Lookup(const Symbol (&table)[N], char c, float& value)
{
    for (const Symbol& s : table) {
        if (s.c == c) {
            value = s.value;
            return true;
        }
    }
    return false;
}

int32_t FloorDiv(int32_t a, int32_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int32_t FloorMod(int32_t a, int32_t b)
{
    return a - FloorDiv(a, b) * b;
}

struct Generator {
    const Section& section;
    const Layer& layer;
    const std::vector<Chord>& chords;
    int32_t chordSteps;
    int32_t from, to;  // absolute steps
    Prng& prng;
    std::vector<Note>& notes;

    float Ramp(float a, float b, int32_t step) const
    {
        const float x = to > from ? static_cast<float>(step - from) / static_cast<float>(to - from) : 0.0f;
        return a + (b - a) * x;
    }

    const Chord& ChordAt(int32_t step) const
    {
        const int32_t index = FloorDiv(step - section.anchor, chordSteps);
        return chords[static_cast<size_t>(FloorMod(index, static_cast<int32_t>(chords.size())))];
    }

    // The end of the chord that sounds at step.
    int32_t ChordEnd(int32_t step) const
    {
        return section.anchor + (FloorDiv(step - section.anchor, chordSteps) + 1) * chordSteps;
    }

    void Add(int32_t step, int32_t steps, float pitch, float velocity, float pan)
    {
        Note n;
        n.instrument = layer.instrument;
        n.start = int64_t{step} * kStepFrames;
        n.length = steps * kStepFrames;
        n.pitch = pitch;
        n.velocity = velocity * Ramp(layer.gainFrom, layer.gainTo, step);
        n.brightness = Ramp(layer.brightFrom, layer.brightTo, step);
        n.pan = pan;
        notes.push_back(n);
    }

    // Steps of a '-'-held note starting at step whose pattern character is at index i.
    int32_t HeldSteps(const char* pattern, int32_t length, int32_t i, int32_t step) const
    {
        int32_t steps = 1;
        while (step + steps < to && pattern[(i + steps) % length] == '-')
            ++steps;
        return steps;
    }

    bool Run(std::string& error)
    {
        const int32_t length = static_cast<int32_t>(std::strlen(layer.pattern));
        switch (layer.kind) {
        case LayerKind::Drum:
        case LayerKind::Bass:
        case LayerKind::Arp: {
            if (length == 0) {
                error = "empty pattern";
                return false;
            }
            int32_t count = 0;
            for (int32_t step = from; step < to; ++step) {
                const int32_t i = FloorMod(step - section.anchor, length);
                const char c = layer.pattern[i];
                if (c == '.' || c == '-')
                    continue;
                if (!Emit(c, i, length, step, count++, error))
                    return false;
            }
            return true;
        }
        case LayerKind::Pad:
        case LayerKind::Root:
            for (int32_t step = from; step < to;) {
                const int32_t end = std::min(ChordEnd(step), to);
                const Chord& chord = ChordAt(step);
                if (layer.kind == LayerKind::Root) {
                    Add(step, end - step, static_cast<float>(chord.bass + layer.transpose), 1.0f, 0.0f);
                } else {
                    const size_t n = chord.tones.size();
                    for (size_t k = 0; k < n; ++k) {
                        const float spread = n > 1 ? 2.0f * static_cast<float>(k) / static_cast<float>(n - 1) - 1.0f : 0.0f;
                        Add(step, end - step, static_cast<float>(chord.tones[k] + layer.transpose), 1.0f,
                            spread * layer.pan);
                    }
                }
                step = end;
            }
            return true;
        case LayerKind::Melody: {
            std::vector<MelodyNote> melody;
            if (!ParseMelody(layer.pattern, melody, error))
                return false;
            int32_t cycle = 0;
            for (const MelodyNote& m : melody)
                cycle += m.steps;
            if (cycle == 0) {
                error = "empty melody";
                return false;
            }
            for (int32_t base = from; base < to; base += cycle) {
                int32_t step = base;
                for (const MelodyNote& m : melody) {
                    if (step >= to)
                        break;
                    if (m.note >= 0)
                        Add(step, std::min(m.steps, to - step), static_cast<float>(m.note + layer.transpose), 1.0f,
                            layer.pan);
                    step += m.steps;
                }
            }
            return true;
        }
        case LayerKind::Hits: {
            std::istringstream in(layer.pattern);
            int32_t local = 0;
            while (in >> local) {
                const int32_t step = section.start + local;
                if (step < section.start || step >= section.end) {
                    error = "hit outside its section";
                    return false;
                }
                Add(step, 0, static_cast<float>(ChordAt(step).bass + layer.transpose), 1.0f, layer.pan);
            }
            if (!in.eof()) {
                error = std::string("bad hit list \"") + layer.pattern + "\"";
                return false;
            }
            return true;
        }
        case LayerKind::Sweep:
            Add(from, to - from, 60.0f, 1.0f, 0.0f);
            return true;
        }
        return true;
    }

    bool Emit(char c, int32_t i, int32_t length, int32_t step, int32_t count, std::string& error)
    {
        const float side = (count % 2) != 0 ? -layer.pan : layer.pan;
        if (layer.kind == LayerKind::Drum) {
            float velocity = 0.0f;
            if (!Lookup(kDrumSymbols, c, velocity)) {
                error = std::string("bad drum pattern \"") + layer.pattern + "\"";
                return false;
            }
            velocity *= 0.94f + 0.06f * prng.Unit();  // a player never hits twice the same
            Add(step, 0, 60.0f, velocity, layer.instrument == Instrument::ClosedHat ? side : layer.pan);
            return true;
        }
        const Chord& chord = ChordAt(step);
        const int32_t held = HeldSteps(layer.pattern, length, i, step);
        if (layer.kind == LayerKind::Bass) {
            float interval = 0.0f;
            if (!Lookup(kBassSymbols, c, interval)) {
                error = std::string("bad bass pattern \"") + layer.pattern + "\"";
                return false;
            }
            Add(step, held, static_cast<float>(chord.bass + 12 + layer.transpose) + interval, 1.0f, 0.0f);
            return true;
        }
        if (c < '0' || c > '9' || chord.tones.empty()) {
            error = std::string("bad arpeggio pattern \"") + layer.pattern + "\"";
            return false;
        }
        const int32_t index = c - '0';
        const int32_t n = static_cast<int32_t>(chord.tones.size());
        const int32_t pitch = chord.tones[static_cast<size_t>(index % n)] + 12 * (index / n) + layer.transpose;
        Add(step, held, static_cast<float>(pitch), 1.0f, side);
        return true;
    }
};

int32_t ResolveBound(int32_t bound, const Section& section)
{
    if (bound == kEnd)
        return section.end;
    return bound >= 0 ? section.start + bound : section.end + bound;
}

}  // namespace

bool ParseNoteName(const std::string& text, int32_t& note)
{
    static const int32_t kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2)
        return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter < 'a' || letter > 'g')
        return false;
    int32_t value = kSemitone[letter - 'a'];
    size_t i = 1;
    if (text[i] == '#') {
        ++value;
        ++i;
    } else if (text[i] == 'b') {
        --value;
        ++i;
    }
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    note = value + 12 * (text[i] - '0' + 1);
    return true;
}

bool ParseMelody(const char* text, std::vector<MelodyNote>& melody, std::string& error)
{
    melody.clear();
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const size_t colon = token.find(':');
        const std::string name = token.substr(0, colon);
        const std::string count = colon == std::string::npos ? "" : token.substr(colon + 1);
        char* endPtr = nullptr;
        const long steps = std::strtol(count.c_str(), &endPtr, 10);
        MelodyNote m{-1, static_cast<int32_t>(steps)};
        if (count.empty() || *endPtr != '\0' || steps <= 0 || steps > 10000 ||
            (name != "." && !ParseNoteName(name, m.note))) {
            error = "bad melody token \"" + token + "\"";
            return false;
        }
        melody.push_back(m);
    }
    return true;
}

bool ParseChords(const char* text, std::vector<Chord>& chords, std::string& error)
{
    chords.clear();
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const size_t colon = token.find(':');
        Chord chord{0, {}};
        bool ok = colon != std::string::npos && ParseNoteName(token.substr(0, colon), chord.bass);
        std::istringstream tones(ok ? token.substr(colon + 1) : "");
        std::string tone;
        while (ok && std::getline(tones, tone, ',')) {
            int32_t n = 0;
            ok = ParseNoteName(tone, n);
            chord.tones.push_back(n);
        }
        if (!ok || chord.tones.empty()) {
            error = "bad chord \"" + token + "\"";
            return false;
        }
        chords.push_back(chord);
    }
    if (chords.empty()) {
        error = "empty chord progression";
        return false;
    }
    return true;
}

const std::vector<SectionTime>& ScoreSections()
{
    static const std::vector<SectionTime> times = [] {
        std::vector<SectionTime> t;
        for (const Section& s : BuildSections())
            t.push_back({s.name, s.start / 10.0, s.end / 10.0});
        return t;
    }();
    return times;
}

const std::vector<double>& ScoreAccents()
{
    static const std::vector<double> times = [] {
        std::vector<double> t;
        std::istringstream in(kTuttiAccents);
        int32_t step = 0;
        while (in >> step)
            t.push_back((kTuttiStart + step) / 10.0);
        return t;
    }();
    return times;
}

bool ComposeScore(std::vector<Note>& notes, std::string& error)
{
    notes.clear();
    const std::vector<Section> sections = BuildSections();
    int32_t expectedStart = 0;
    Prng prng(0x5EC71A5u);
    for (const Section& section : sections) {
        if (section.start != expectedStart || section.end <= section.start) {
            error = std::string("section \"") + section.name + "\" does not follow the one before";
            return false;
        }
        expectedStart = section.end;
        for (const Layer& layer : section.layers) {
            std::vector<Chord> chords;
            const int32_t chordSteps = layer.chords != nullptr ? layer.chordSteps : section.chordSteps;
            if (!ParseChords(layer.chords != nullptr ? layer.chords : section.chords, chords, error) ||
                chordSteps <= 0) {
                error = std::string(section.name) + ": " + (chordSteps <= 0 ? "no chord length" : error);
                return false;
            }
            const int32_t from = std::max(ResolveBound(layer.from, section), section.start);
            const int32_t to = std::min(ResolveBound(layer.to, section), section.end);
            if (from >= to) {
                error = std::string(section.name) + ": a layer has no time";
                return false;
            }
            Generator g{section, layer, chords, chordSteps, from, to, prng, notes};
            if (!g.Run(error)) {
                error = std::string(section.name) + ": " + error;
                return false;
            }
        }
    }
    if (expectedStart != kScoreSteps) {
        error = "the sections do not fill the score";
        return false;
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return true;
}

}  // namespace music
