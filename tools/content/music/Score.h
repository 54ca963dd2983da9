// The soundtrack's score: sections, chords, patterns and melodies, written as data and turned into notes.
#pragma once

#include "Voice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace music {

constexpr int32_t kStepFrames = 4410;                       // a sixteenth note at 150 beats a minute
constexpr int32_t kStepsPerBar = 16;
constexpr int32_t kScoreSteps = 3680;                       // 368 seconds
constexpr int64_t kScoreFrames = int64_t{kScoreSteps} * kStepFrames;
constexpr double kFadeStartSeconds = 359.0;                 // the closing fade to silence

// A section of the soundtrack, in seconds from the start of the show.
struct SectionTime {
    const char* name;
    double start;
    double end;
};

const std::vector<SectionTime>& ScoreSections();

// The moments that carry a crash and a big hit (tutti flashes), in seconds.
const std::vector<double>& ScoreAccents();

// Every note of the score, ordered by start. False with `error` set when a pattern of the score
// cannot be read.
bool ComposeScore(std::vector<Note>& notes, std::string& error);

// Notation, exposed for tests. A note name is a letter, optional '#' or 'b', and an octave:
// "A4" is 69, "c#5" is 73. Returns false on anything else.
bool ParseNoteName(const std::string& text, int32_t& note);

// A melody: space-separated "name:steps" tokens, ".:steps" for a rest.
struct MelodyNote {
    int32_t note;   // -1 for a rest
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
