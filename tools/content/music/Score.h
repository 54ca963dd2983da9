// The soundtrack's score, written as data: harmony, melodies and the sections of the show.
#pragma once

#include "Arrange.h"
#include "Voice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace music {

constexpr int32_t kScoreSteps = 3680;  // 368 seconds
constexpr int64_t kScoreFrames = int64_t{kScoreSteps} * kStepFrames;
constexpr double kFadeStartSeconds = 359.0;  // the closing fade to silence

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

}  // namespace music
