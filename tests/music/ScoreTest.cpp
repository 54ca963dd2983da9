// The score: its notation, its sections against the show's changes, its accents; the mixer on short scores.
#include "Score.h"
#include "Mixer.h"

#include "effects/TuttiPart.h"
#include "shell/DemoSettings.h"
#include "shell/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace music;

namespace {

// Tests the score from its text notation up to mixed samples. The parsers are checked on short
// strings; the composed score is then held against the show's schedule and the tutti part's
// flashes, whose times are read from the show's code and not repeated here. The mixer gets a small
// score of its own, so its tests don't depend on the composition. Times are seconds in the section
// and accent lists, milliseconds in the show's code and frames in the notes, so the tests convert
// before comparing.
TEST(Notation, NoteNames)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t note;
    };
    // Numbers rise by one per semitone and by 12 per octave, with C4 at 60: Bb2 is 36 + 11 - 1 =
    // 46. Letters work in either case, and an octave of one digit is required.
    const Case cases[] = {
        {"A4", true, 69}, {"a4", true, 69}, {"C4", true, 60},  {"c#5", true, 73}, {"Bb2", true, 46},
        {"B1", true, 35}, {"H4", false, 0}, {"C", false, 0},   {"C#", false, 0},  {"C44", false, 0},
        {"", false, 0},   {"#4", false, 0}, {"Cx4", false, 0},
    };
    for (const Case& c : cases) {
        int32_t note = -1;
        EXPECT_EQ(ParseNoteName(c.text, note), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(note, c.note) << c.text;
        }
    }
}

TEST(Notation, MelodiesAndChords)
{
    // An item is a note name, a colon and a length in steps; a dot is a rest and comes out as note
    // -1. Extra spaces between items are accepted.
    std::vector<MelodyNote> melody;
    std::string error;
    ASSERT_TRUE(ParseMelody("e5:3 .:1  g#4:12", melody, error)) << error;
    ASSERT_EQ(melody.size(), 3u);
    EXPECT_EQ(melody[0].note, 76);
    EXPECT_EQ(melody[0].steps, 3);
    EXPECT_EQ(melody[1].note, -1);
    EXPECT_EQ(melody[2].note, 68);
    EXPECT_EQ(melody[2].steps, 12);
    for (const char* bad : {"e5", "e5:", "e5:0", "e5:-2", "e5:2x", "q5:2", ":2"}) {
        // Emptied for each bad string, so the check below proves that this failure wrote a message
        // and not an earlier one.
        error.clear();
        EXPECT_FALSE(ParseMelody(bad, melody, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }

    // The name before the colon is the bass and the comma list holds the tones: A1 is 33, and
    // A3,C4,E4 become 57, 60, 64. An empty text or an empty tone is an error.
    std::vector<Chord> chords;
    ASSERT_TRUE(ParseChords("A1:A3,C4,E4 F1:F3", chords, error)) << error;
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[0].bass, 33);
    EXPECT_EQ(chords[0].tones, (std::vector<int32_t>{57, 60, 64}));
    EXPECT_EQ(chords[1].tones, (std::vector<int32_t>{53}));
    for (const char* bad : {"", "A1", "A1:", "A1:A3,,C4", "X1:A3"})
        EXPECT_FALSE(ParseChords(bad, chords, error)) << bad;
}

// The show's own times: the boundaries of its schedule's segments (in seconds), and the tutti part's
// flash onsets in show time, read from the part itself.
std::vector<double> ScheduleBoundaries()
{
    uint32_t count = 0;
    const Segment* segments = ScheduleSegments(count);
    std::vector<double> times;
    // Both ends of a segment count as boundaries. Where one segment ends as the next starts, the
    // time appears twice, which doesn't matter for a plain search.
    for (uint32_t i = 0; i < count; ++i)
        times.insert(times.end(), {segments[i].from / 1000.0, segments[i].to / 1000.0});
    return times;
}

// An unknown name fails the test but still returns 0.0, so the caller goes on with a wrong time
// after the reported failure.
double SectionStart(const char* name)
{
    for (const SectionTime& s : ScoreSections())
        if (std::string(s.name) == name) return s.start;
    ADD_FAILURE() << "no section " << name;
    return 0.0;
}

// The music changes section exactly where the show's schedule changes segment, and its closing
// section begins with the closing text.
TEST(Score, SectionsFollowTheSchedule)
{
    const std::vector<SectionTime>& sections = ScoreSections();
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.front().start, 0.0);
    const std::vector<double> boundaries = ScheduleBoundaries();
    // Starts at 1 because the first section has none before it; its start was checked to be 0
    // above.
    for (size_t i = 1; i < sections.size(); ++i) {
        // Compared without tolerance: no gap or overlap is allowed between sections, and a start
        // must be the very double that a schedule time divided by 1000.0 gives.
        EXPECT_EQ(sections[i].start, sections[i - 1].end);
        EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), sections[i].start), boundaries.end())
            << sections[i].name << " begins at " << sections[i].start << " s, where the schedule changes nothing";
    }
    EXPECT_EQ(sections.back().start, DemoSettings::closingTextStart / 1000.0);
    // The last section and the rendered length may run past the end of the show but must not stop
    // before it.
    EXPECT_GE(sections.back().end, DemoSettings::showEnd / 1000.0);
    EXPECT_GE(static_cast<double>(kScoreFrames) / kSampleRate, DemoSettings::showEnd / 1000.0);
}

// Each accent falls on a flash of the tutti part (whose time starts with its section), on the step
// of the flash's first visible level, and every flash has its accent.
TEST(Score, AccentsFallOnTheTuttiFlashes)
{
    const double tuttiStart = SectionStart("tutti");
    const double tuttiEnd = SectionStart("city");
    std::vector<double> onsets;  // the part's local time where a flash becomes visible, in seconds
    // Steps through the part in milliseconds and records the change from level 0 to a visible one.
    // It starts at 1 so that t - 1 can't wrap below zero.
    for (uint32_t t = 1; t < uint32_t((tuttiEnd - tuttiStart) * 1000.0); ++t)
        if (TuttiPart::FlashLevel(t) != 0 && TuttiPart::FlashLevel(t - 1) == 0)
            onsets.push_back(tuttiStart + t / 1000.0);
    const std::vector<double>& accents = ScoreAccents();
    // Must stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(accents.size(), onsets.size());
    for (size_t i = 0; i < accents.size(); ++i) {
        // A flash's level changes in 64 steps of its one second: the first visible one comes 1/64 s in.
        EXPECT_GE(onsets[i] - accents[i], 0.0) << accents[i];
        // The extra 0.001 allows for sampling in whole milliseconds: 1/64 s is 15.625 ms, so the
        // first visible sample can be at 16 ms, a gap of 0.016 under the limit of 0.016625.
        EXPECT_LT(onsets[i] - accents[i], 1.0 / 64 + 0.001) << accents[i];
    }
}

TEST(Score, AccentsCarryACrashAndAHitOnTheirExactFrame)
{
    std::vector<Note> notes;
    std::string error;
    ASSERT_TRUE(ComposeScore(notes, error)) << error;
    ASSERT_FALSE(ScoreAccents().empty());
    for (double t : ScoreAccents()) {
        // Seconds are rounded to the nearest frame and then compared exactly, so a note one frame
        // off doesn't count as the accent.
        const int64_t frame = std::llround(t * kSampleRate);
        bool crash = false, hit = false;
        for (const Note& n : notes) {
            // The two instruments may come from different notes anywhere in the list, so the flags
            // gather over the whole score.
            crash = crash || (n.start == frame && n.instrument == Instrument::Crash);
            hit = hit || (n.start == frame && n.instrument == Instrument::Hit);
        }
        EXPECT_TRUE(crash && hit) << t;
    }
}

TEST(Score, NotesAreOrderedAndInsideTheScore)
{
    std::vector<Note> notes;
    std::string error;
    ASSERT_TRUE(ComposeScore(notes, error)) << error;
    ASSERT_GT(notes.size(), 1000u);
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        ASSERT_GE(n.start, 0);
        // A note may end exactly at the last frame boundary but not ring past it.
        ASSERT_LE(n.start + n.length, kScoreFrames);
        ASSERT_GE(n.length, 0);
        ASSERT_GT(n.velocity, 0.0f);
        ASSERT_LE(n.velocity, 1.0f);
        ASSERT_GE(n.pitch, 24.0f);
        ASSERT_LE(n.pitch, 108.0f);
        if (i > 0) {
            // Equal starts are allowed, as in chords and accents; going backwards is not, and the
            // mixer refuses such a list.
            ASSERT_GE(n.start, notes[i - 1].start);
        }
    }
}

// Eight notes for different instruments, 4410 frames apart and 8820 long, so a note still sounds
// when the next begins. The last starts at 7 * 4410 = 30870, and the list is already in the order
// the mixer demands.
std::vector<Note> ShortScore()
{
    std::vector<Note> notes;
    const Instrument order[] = {Instrument::Pad,   Instrument::Kick,      Instrument::Bass, Instrument::Snare,
                                Instrument::Pluck, Instrument::ClosedHat, Instrument::Lead, Instrument::Hit};
    int64_t at = 0;
    for (Instrument k : order) {
        Note n;
        n.instrument = k;
        n.start = at;
        n.length = 8820;
        n.pitch = 57.0f;
        // One note off centre, so the two channels don't carry the same signal throughout.
        n.pan = k == Instrument::Pluck ? 0.5f : 0.0f;
        notes.push_back(n);
        at += 4410;
    }
    return notes;
}

TEST(Mixer, ShortRenderIsDeterministicAndPeaksAtMinusOneDecibel)
{
    MixSettings settings;
    settings.frames = 3 * kSampleRate;
    // Leaves the last of the three seconds for the fade, long after the last note has started.
    settings.fadeStart = 2 * kSampleRate;
    std::vector<int16_t> a, b;
    std::string error;
    ASSERT_TRUE(MixNotes(ShortScore(), settings, a, error)) << error;
    // Same input a second time: state carried over from the first call, such as a noise generator
    // left running, would make the results differ.
    ASSERT_TRUE(MixNotes(ShortScore(), settings, b, error)) << error;
    // Two samples per frame, one for each channel.
    ASSERT_EQ(a.size(), static_cast<size_t>(2 * settings.frames));
    EXPECT_EQ(a, b);
    int peak = 0;
    for (int16_t s : a) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The loudest sample of either sign must reach the set level, with 2 steps left for rounding.
    EXPECT_NEAR(peak, static_cast<int>(kPeakLevel * 32767.0f), 2);
    EXPECT_EQ(a.back(), 0);  // faded to silence
}

TEST(Mixer, RejectsNotesOutOfOrderOrRange)
{
    MixSettings settings;
    settings.frames = kSampleRate;
    std::vector<int16_t> pcm;
    std::string error;
    std::vector<Note> notes = ShortScore();
    // The first note now starts at 4410 and the second at 0, which breaks the order while every
    // note stays in range.
    std::swap(notes[0], notes[1]);
    EXPECT_FALSE(MixNotes(notes, settings, pcm, error));
    EXPECT_FALSE(error.empty());
    notes = ShortScore();
    // Frames run from 0 to frames - 1, so this start is the first one outside. Being the last
    // note, it keeps the order intact and range is the reason for refusal.
    notes.back().start = settings.frames;
    EXPECT_FALSE(MixNotes(notes, settings, pcm, error));
    // With no notes at all, the refusal can come only from the length of zero.
    settings.frames = 0;
    EXPECT_FALSE(MixNotes({}, settings, pcm, error));
}

}  // namespace
