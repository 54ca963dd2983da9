// The soundtrack's score, written as data: harmony, melodies and the sections of the show.
//
// Time runs in sixteenth-note steps of 0.1 s (150 beats a minute), so every change of picture in
// the show falls on a step. Each section has its own bar grid (its anchor): sections that lead
// into something are anchored at their end, so their last bar lands on the change.
#include "Score.h"

#include "Arrange.h"

#include <algorithm>
#include <sstream>

namespace music {

namespace {

// ---------------------------------------------------------------------------------------------
// Harmony and melodies.

// Bass note, then the chord tones. Pads play the tones, arpeggios climb through them.
const char* const kDream = "A1:A3,C4,E4,B4 F1:F3,A3,C4,E4 D2:D3,F3,A3,E4 E1:E3,G#3,B3,D4";
// Eight chords. At the 16 steps a chord that the title and tutti give them, one round lasts 128
// steps, the same as kTitleTheme and the backbeat phrase.
const char* const kDrive =
    "A1:A3,C4,E4 F1:F3,A3,C4 G1:G3,B3,D4 E1:E3,G3,B3 D2:D3,F3,A3 F1:F3,A3,C4 G1:G3,B3,D4 E1:E3,G#3,B3";
const char* const kFalcon = "D2:D3,F3,A3,C4 A#1:A#2,D3,F3,A3 C2:C3,E3,G3,A#3 A1:A2,C3,E3,G3";
const char* const kGreetz = "E1:E3,G3,B3,D4 A1:G3,A3,C4,E4 D2:F3,A3,C4,D4 G1:F3,G3,B3,D4";
const char* const kCity = "F1:F3,A3,C4,E4 G1:G3,B3,D4,F4 E1:E3,G3,B3,D4 A1:A3,C4,E4,G4";
// Two chords, held for 40 steps apiece in the city's interlude: 80 steps, its full length.
const char* const kZen = "F1:F3,A3,C4,E4 E1:E3,G#3,B3,D4";
const char* const kMary = "D2:D3,F3,A3 A#1:A#2,D3,F3 G1:G2,A#2,D3 A1:A2,C#3,E3";
// Eight chords of 60 steps make 480, exactly the length of the wars section (3085 to 3565), so the
// progression is heard once through.
const char* const kWars = "A1:A2,E3,A3,C4 F1:F2,C3,A3,C4 D2:D3,F3,A3,D4 E1:E2,B2,E3,G#3 "
                          "A1:A2,E3,A3,C4 C2:C3,G3,C4,E4 F1:F2,C3,A3,C4 E1:E2,B2,E3,G#3";
// A single chord held for 115 steps, the 11.5 s from 356.5 to 368 s.
const char* const kLastChord = "A1:A2,E3,A3,C4";

// The steps of a melody must add up to whole rounds of the chords beneath it, or tune and harmony
// drift apart. Here each bar sums to 16, as in 3+3+2+4+2+2, and eight bars give 128. The double
// spaces only mark the bars for the reader.
const char* const kTitleTheme =
    "e5:3 a5:3 c6:2 b5:4 a5:2 g5:2  a5:6 c6:2 f5:4 e5:2 f5:2  g5:3 d5:3 g5:2 b5:4 a5:2 g5:2  "
    "e5:8 .:4 b4:2 d5:2  f5:3 e5:3 d5:2 a5:4 f5:2 e5:2  c6:6 a5:2 f5:4 a5:2 c6:2  "
    "d6:3 b5:3 g5:2 d6:4 c6:2 b5:2  g#5:8 e5:4 b5:4";
// Four bars of 16 steps, one for each chord of kFalcon; 64 steps in all.
const char* const kFalconTheme = "d5:2 f5:2 a5:4 g5:2 f5:2 e5:2 f5:2  d5:6 f5:2 a#5:4 a5:2 f5:2  "
                                 "g5:3 e5:3 c5:2 g5:4 a5:2 a#5:2  a5:8 e5:4 c5:2 e5:2";
const char* const kFalconBells = "a5:4 d6:4 f6:8  f6:4 d6:4 a#5:8  g5:4 c6:4 e6:8  e6:4 c6:4 a5:8";
// Eight bars, 128 steps, so it crosses the four chords of kCity twice. It is written an octave
// above where it sounds: both layers that play it shift it down by 12.
const char* const kCityTheme =
    "c6:4 a5:2 c6:2 e6:4 c6:4  d6:4 b5:2 d6:2 g6:6 f6:2  e6:6 d6:2 b5:4 g5:4  a5:12 .:4  "
    "a5:2 c6:2 f6:4 e6:2 c6:2 a5:4  b5:2 d6:2 g6:4 f6:2 d6:2 b5:4  g5:4 b5:4 e6:4 d6:4  c6:6 b5:2 a5:8";
const char* const kMaryTheme = "a4:6 d5:6 f5:4  f5:4 d5:4 a#4:8  g4:6 a#4:4 d5:6  c#5:8 e5:4 a4:4";
// Four groups of 32 steps, one to each chord of kGreetz, which the greetings change every 32 steps
// and not every 16.
const char* const kGreetzBells = "b5:4 .:4 e6:4 .:4 d6:8 b5:8  c6:4 .:4 e6:4 .:4 g6:8 e6:8  "
                                 "a5:4 .:4 d6:4 .:4 f6:8 a6:8  g6:16 d6:8 b5:8";
const char* const kDreamBells =
    "e5:6 .:2 b5:6 .:2 c6:16  c6:6 .:2 e6:6 .:2 a5:16  d6:6 .:2 a5:6 .:2 f5:16  g#5:6 .:2 b5:6 .:2 e5:16";
// Two halves of 40 steps, rests included, matching the two chords of kZen.
const char* const kZenBells = "g5:4 c6:4 e6:8 .:8 d6:4 c6:4 a5:8  .:8 g#5:4 b5:4 e6:16 .:8";
// The opening rest of 120 steps leaves the first two 60-step chords to the pad, drone and drums.
// Six phrases of 60 steps follow, so the tune ends with the section at step 480.
const char* const kWarsTheme =
    ".:120  f4:24 a4:12 d5:24  b4:24 g#4:12 e4:24  .:12 e5:24 d5:12 c5:12  e5:24 g5:12 e5:24  "
    "c5:24 a4:12 f4:24  g#4:36 e4:24";
const char* const kFarewell = "e5:12 a5:12 c6:60";

// The four accents of the tutti section, in steps from its start.
const char* const kTuttiAccents = "16 32 52 76";
// Both the tutti's section and ScoreAccents read this, so the reported accent times move along
// with the music when it changes.
constexpr int32_t kTuttiStart = 1900;

// Drum patterns shared by several sections.
const char* const kFour = "X...X...X...X...";
// Eight bars of backbeat whose last bar turns into a fill, and a crash on each eighth bar.
const char* const kBackbeatPhrase = "....X.......X..."
                                    "....X.......X..."
                                    "....X.......X..."
                                    "....X.......X..."
                                    "....X.......X..."
                                    "....X.......X..."
                                    "....X.......X..."
                                    "....X.....x.XoXX";
// One hit in 128 steps, the length of the backbeat phrase. Layers keep only the pointer from
// c_str(), so the string has to outlive them; as a namespace constant it does.
const std::string kCrashPhrase = "X" + std::string(127, '.');
const char* const kHats16 = "x,o,x,o,x,o,x,o,";
const char* const kOffbeat = "..x...x...x...x.";
const char* const kRoll = "XXXXXXXXXXXXXXXX";
// Gathers pace and weight over one bar: four hits spread over the first eight steps, then four in
// a row at 0.8, then four at 1.0.
const char* const kFill = "x.x.x.x.xxxxXXXX";

// The full groove of the driving sections over [from, to).
std::vector<Layer> DriveKit(int32_t from, int32_t to, const char* bass)
{
    // The crash starts at from + 1 because the title, falcon and city sections already place an
    // Impact on step from, and two crashes would pile up there. For the same reason from must be a
    // count from the section's start: -1 would turn into 0 and mean the start instead of the last
    // step.
    return {
        Drum(Instrument::Kick, kFour).Span(from, to),
        Drum(Instrument::Snare, kBackbeatPhrase).Span(from, to),
        Drum(Instrument::Crash, kCrashPhrase.c_str()).Span(from + 1, to).Gain(0.8f),
        Drum(Instrument::ClosedHat, kHats16).Span(from, to).Pan(0.25f),
        Drum(Instrument::OpenHat, kOffbeat).Span(from, to).Gain(0.8f).Pan(-0.3f),
        Bass(bass).Span(from, to).Bright(0.55f),
    };
}

// A change of section with a crash and a big hit, on the chord's bass.
std::vector<Layer> Impact(const char* steps)
{
    // Both layers keep the pointer and not a copy of the text, so steps must be a literal or a
    // constant that outlives the sections.
    return {Hits(Instrument::Crash, steps), Hits(Instrument::Hit, steps)};
}

// A quiet interlude under a credits page that rolls into the next section.
std::vector<Layer> Breakdown()
{
    // The fill and the riser are placed from the end, so one list serves credits pages of
    // different lengths: in a section of 70 steps the fill starts at step 54, in one of 80 at step
    // 64. Its rising gain leads into whatever comes next.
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
    // more must be a different vector from to, since insert may not take its range from the vector
    // it is growing.
    to.insert(to.end(), more.begin(), more.end());
}

std::vector<Section> BuildSections()
{
    // Sections are listed in playing order and have to meet exactly: ComposeScore refuses a start
    // that differs from the end before it, so moving a boundary means editing two sections. The
    // opening names the flower's anchor, 620, although that lies beyond its own end; both then
    // share one bar grid and the seam at step 100 falls inside it unbroken. Names and patterns are
    // pointers to text that lives as long as the program, so sections can be copied and dropped
    // freely.
    std::vector<Section> s;

    // 0 – 10 s: the opening caption. Slow swell out of silence.
    s.push_back({"opening",
                 0,
                 100,
                 620,
                 kDream,
                 32,
                 {
                     Pad().Bright(0.05f, 0.3f).Gain(0.6f, 0.85f),
                     Drone().Gain(0.5f, 0.8f),
                 }});

    // 10 – 62 s: the flower. Dreamy, then the build-up that lands on the title.
    s.push_back({"flower",
                 100,
                 620,
                 620,
                 kDream,
                 32,
                 {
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
        // Stops one bar early, at step 272, to make room for the snare fill. The kick layer below
        // carries the beat through that bar, which DriveKit no longer covers.
        Append(t.layers, DriveKit(0, -18, "r.rrr.rrr.rrr.ro"));
        t.layers.push_back(Drum(Instrument::Snare, kFill).Span(-18, -2).Gain(0.5f, 1.0f));
        t.layers.push_back(Drum(Instrument::Kick, kFour).Span(-18, -2));
        t.layers.push_back(Pad().Bright(0.55f).Gain(0.8f));
        // The chords of kDrive have three tones, so index 3 goes past the last one and climbs to
        // the first tone an octave higher.
        t.layers.push_back(Arp("0123012301230123").Shift(12).Bright(0.6f).Gain(0.8f).Pan(0.4f).Span(0, -2));
        // 256 steps are two full lengths of the theme and of the chords.
        t.layers.push_back(Tune(Instrument::Lead, kTitleTheme).Span(0, 256).Bright(0.6f));
        s.push_back(t);
    }

    // 91 – 98 s: first credits page.
    s.push_back({"credits 1", 910, 980, 980, kFalcon, 16, Breakdown()});

    // 98 – 114 s: the logo. The groove comes back without its snare.
    s.push_back({"logo",
                 980,
                 1140,
                 980,
                 kFalcon,
                 16,
                 {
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
        // 260 steps: 16 bars, then 4 steps over, which go to the snare alone as a pickup into the
        // credits.
        Section f{"falcon", 1140, 1400, 1140, kFalcon, 16, {}};
        Append(f.layers, Impact("0"));
        Append(f.layers, DriveKit(0, -4, "r.ro.rr.r.ro.rrf"));
        f.layers.push_back(Drum(Instrument::Snare, "XXXX").Span(-4, kEnd).Gain(0.6f, 0.9f));
        f.layers.push_back(Pad().Bright(0.6f).Gain(0.8f));
        f.layers.push_back(Arp("0123012301230123").Shift(12).Bright(0.65f).Gain(0.8f).Pan(0.4f));
        // Enters after one round of the chords (4 x 16 = 64 steps) and has 192 steps, three
        // lengths of the theme.
        f.layers.push_back(Tune(Instrument::Lead, kFalconTheme).Span(64, 256).Bright(0.6f));
        s.push_back(f);
    }

    // 140 – 148 s: second credits page.
    {
        Section c{"credits 2", 1400, 1480, 1400, kFalcon, 16, Breakdown()};
        // The bells end at step 64, just where the Breakdown's snare fill sets in: 80 steps less
        // 16.
        c.layers.push_back(Tune(Instrument::Bell, kFalconBells).Span(0, 64).Bright(0.4f).Gain(0.8f).Pan(-0.3f));
        s.push_back(c);
    }

    // 148 – 165 s: the falcon again, a step higher in energy.
    {
        // Anchored at its end, since 170 steps are not a whole number of bars. Counting back from
        // 1650, the first bar line falls on step 10, and the 10 steps before it are the tail of a
        // bar.
        Section f{"falcon 2", 1480, 1650, 1650, kFalcon, 16, {}};
        Append(f.layers, Impact("0"));
        Append(f.layers, DriveKit(0, -16, "r.ro.rr.r.ro.rrf"));
        // The last bar is kept out of DriveKit so that the fill replaces the backbeat; the kick is
        // added back on its own.
        f.layers.push_back(Drum(Instrument::Snare, kFill).Span(-16, kEnd).Gain(0.6f, 1.0f));
        f.layers.push_back(Drum(Instrument::Kick, kFour).Span(-16, kEnd));
        f.layers.push_back(Pad().Bright(0.7f).Gain(0.8f));
        f.layers.push_back(Arp("0123432101234321").Shift(12).Bright(0.75f).Gain(0.8f).Pan(0.45f));
        // Waits for the first bar line at step 10 and stops at 170 - 32 = 138, which is 128 steps
        // or two lengths of the theme.
        f.layers.push_back(Tune(Instrument::Lead, kFalconTheme).Span(10, -32).Bright(0.7f));
        s.push_back(f);
    }

    // 165 – 190 s: the greetings. A broken beat, bells, and a rise into the tutti.
    s.push_back({"greetings",
                 1650,
                 1900,
                 1650,
                 kGreetz,
                 32,
                 {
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
        // 270 steps in three parts: the accents over a thin backing up to step 80, the full groove
        // up to 240, then a one-bar fill to 256 and a roll over the last 14 steps.
        Section t{"tutti", kTuttiStart, 2170, kTuttiStart, kDrive, 16, {}};
        t.layers.push_back(Hits(Instrument::Crash, "0").Gain(0.7f));
        // Steps count from the section's start, so the accents fall at 191.6, 193.2, 195.2 and
        // 197.6 s. ScoreAccents derives its times from the same text.
        Append(t.layers, Impact(kTuttiAccents));
        t.layers.push_back(Pad().Bright(0.4f).Gain(0.7f));
        t.layers.push_back(Drum(Instrument::ClosedHat, "x.x.x.x.x.x.x.x.").Span(0, 80).Gain(0.4f).Pan(0.25f));
        t.layers.push_back(Bass("r---------------").Span(0, 80).Bright(0.25f).Gain(0.7f));
        // Starts where the quiet hats and bass stop, at step 80, so the two bass lines never
        // overlap. -30 is step 240, a bar line.
        Append(t.layers, DriveKit(80, -30, "r.rrr.rrr.rrr.ro"));
        t.layers.push_back(Drum(Instrument::Snare, kFill).Span(-30, -14).Gain(0.5f, 1.0f));
        t.layers.push_back(Drum(Instrument::Kick, kFour).Span(-30, -14));
        t.layers.push_back(Arp("0123012301230123").Shift(12).Span(80, -14).Bright(0.65f).Gain(0.8f).Pan(0.4f));
        t.layers.push_back(Tune(Instrument::Lead, kTitleTheme).Span(80, -14).Bright(0.65f));
        // Takes over where the kick, arpeggio and lead stop, leaving only the pad beside it up to
        // the change.
        t.layers.push_back(Drum(Instrument::Snare, kRoll).Span(-14, kEnd).Gain(0.5f, 1.0f));
        s.push_back(t);
    }

    // 217 – 260 s: the city. Drive, a calm interlude under the zen picture, drive again.
    {
        // 430 steps: drive up to 240, the interlude up to 320, then drive to the end. The first
        // two bounds are bar lines (15 and 20 bars), and so is -14, which is step 416.
        Section c{"city", 2170, 2600, 2170, kCity, 16, {}};
        Append(c.layers, Impact("0"));
        // The drums and the lead leave at 224, one bar before the pad and the arpeggio, so the
        // music thins out ahead of the interlude.
        Append(c.layers, DriveKit(0, 224, "r.or.ror.or.rofo"));
        c.layers.push_back(Pad().Span(0, 240).Bright(0.6f).Gain(0.8f));
        c.layers.push_back(Arp("0123432101234321").Shift(12).Span(0, 240).Bright(0.65f).Gain(0.8f, 0.4f).Pan(0.4f));
        // Shifted down an octave, so the highest written note, g6, sounds as g5.
        c.layers.push_back(Tune(Instrument::Lead, kCityTheme).Shift(-12).Span(0, 224).Bright(0.6f));
        // The zen picture: no drums, bells over two long chords.
        c.layers.push_back(Pad().Span(240, 320).Chords(kZen, 40).Bright(0.25f).Gain(0.9f));
        // Carries the same chords and chord length as the pad before it; the two must be changed
        // together. Step 240 is three whole rounds of the 80-step progression from the anchor, so
        // the interlude opens on its first chord.
        c.layers.push_back(Drone().Span(240, 320).Chords(kZen, 40).Gain(0.7f));
        c.layers.push_back(Tune(Instrument::Bell, kZenBells).Span(240, 320).Bright(0.3f).Pan(0.25f));
        Append(c.layers, Impact("320"));
        Append(c.layers, DriveKit(320, -14, "r.or.ror.or.rofo"));
        c.layers.push_back(Pad().Span(320, kEnd).Bright(0.65f).Gain(0.8f));
        c.layers.push_back(Arp("0123432101234321").Shift(12).Span(320, -14).Bright(0.7f).Gain(0.8f).Pan(0.4f));
        // There is room for 96 steps here, 320 to 416, so the theme is left before its 128 steps
        // are over.
        c.layers.push_back(Tune(Instrument::Lead, kCityTheme).Shift(-12).Span(320, -14).Bright(0.65f));
        c.layers.push_back(Drum(Instrument::Snare, kFill).Span(-14, kEnd).Gain(0.5f, 1.0f));
        s.push_back(c);
    }

    // 260 – 267 s: third credits page.
    s.push_back({"credits 3", 2600, 2670, 2670, kMary, 16, Breakdown()});

    // 267 – 290 s: Bloody Mary. Darker, half-time.
    s.push_back({"bloody mary",
                 2670,
                 2900,
                 2670,
                 kMary,
                 16,
                 {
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
    s.push_back({"closing flower",
                 2900,
                 3085,
                 2900,
                 kDream,
                 32,
                 {
                     Pad().Bright(0.5f, 0.15f).Gain(1.0f, 0.7f),
                     Drone().Gain(0.8f),
                     Tune(Instrument::Bell, kDreamBells).Span(0, 128).Bright(0.3f).Gain(0.9f).Pan(0.3f),
                     Arp("0.1.2.4.3.1.2.4.").Shift(12).Span(0, 145).Bright(0.3f, 0.1f).Gain(0.6f, 0.3f).Pan(0.35f),
                 }});

    // 308.5 – 356.5 s: the wars. Sombre: a distant drum on each picture, a slow heartbeat.
    s.push_back({"wars",
                 3085,
                 3565,
                 3085,
                 kWars,
                 60,
                 {
                     Hits(Instrument::Boom, "0 120 240 360"),
                     Hits(Instrument::Boom, "60 180 300 420").Gain(0.5f),
                     Pad().Bright(0.2f).Gain(0.9f),
                     Drone().Gain(0.8f),
                     Drum(Instrument::Kick, "X..o........").Span(0, 360).Gain(0.45f),
                     Tune(Instrument::Lead, kWarsTheme).Bright(0.25f).Gain(0.85f),
                 }});

    // 356.5 – 368 s: the closing text, fading out on the last chord.
    s.push_back({"end",
                 3565,
                 kScoreSteps,
                 3565,
                 kLastChord,
                 115,
                 {
                     Pad().Bright(0.15f).Gain(0.8f),
                     Drone().Gain(0.8f),
                     Tune(Instrument::Bell, kFarewell).Bright(0.25f).Gain(0.8f).Pan(-0.2f),
                 }});
    return s;
}

}  // namespace

const std::vector<SectionTime>& ScoreSections()
{
    // Built on the first call and kept, so the reference stays valid for the rest of the program
    // and the initialisation is safe between threads. The names still point at literals after the
    // temporary sections are gone.
    static const std::vector<SectionTime> times = [] {
        std::vector<SectionTime> t;
        // A step is 0.1 s. Dividing by 10.0 keeps the tenths: 3085 becomes 308.5, where a
        // whole-number division would give 308.
        for (const Section& s : BuildSections()) t.push_back({s.name, s.start / 10.0, s.end / 10.0});
        return t;
    }();
    return times;
}

const std::vector<double>& ScoreAccents()
{
    static const std::vector<double> times = [] {
        std::vector<double> t;
        // Reading stops at the end of the text or at the first token that is not a number, so a
        // misprint in kTuttiAccents would shorten the list without an error.
        std::istringstream in(kTuttiAccents);
        int32_t step = 0;
        while (in >> step) t.push_back((kTuttiStart + step) / 10.0);
        return t;
    }();
    return times;
}

bool ComposeScore(std::vector<Note>& notes, std::string& error)
{
    // The old contents go first, whatever happens next. After a failure the vector may hold the
    // notes of the sections already arranged, so callers should use it only on true.
    notes.clear();
    const std::vector<Section> sections = BuildSections();
    int32_t expectedStart = 0;
    // The fixed seed starts the same random sequence on each call, so the score can be reproduced.
    // One generator runs through the sections in order, so a change to an early section can alter
    // the draws of later ones.
    Prng prng(0x5EC71A5u);
    for (const Section& section : sections) {
        // Catches gaps, overlaps and empty or reversed sections. With the first expected start at
        // 0, the score also has to begin at step 0.
        if (section.start != expectedStart || section.end <= section.start) {
            error = std::string("section \"") + section.name + "\" does not follow the one before";
            return false;
        }
        expectedStart = section.end;
        if (!ArrangeSection(section, prng, notes, error)) return false;
    }
    // The loop proves only that the sections join up; this makes sure that they also reach the
    // full length and do not run past it.
    if (expectedStart != kScoreSteps) {
        error = "the sections do not fill the score";
        return false;
    }
    // Notes arrive layer by layer, not in time order, and MixNotes rejects a note that starts
    // before its predecessor. The sort is stable because MixNotes seeds each voice from its index
    // in the list: notes that start together must keep a fixed order for the sound to stay the
    // same.
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return true;
}

}  // namespace music
