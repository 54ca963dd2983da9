// The mixer: plays the notes through their voices, ducks the music under the kick, adds the echo and
// the room, and masters the result (fade, limiter, peak level) into 16-bit stereo.
#pragma once

#include "Voice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace music {

constexpr float kPeakLevel = 0.8913f;  // -1 dBFS: the loudest sample after mastering

struct MixSettings {
    int64_t frames = 0;      // length of the result
    int64_t fadeStart = -1;  // first frame of the closing fade to silence; -1 for none
};

// Renders `notes` (ordered by start) into interleaved stereo 16-bit frames. False with `error` set
// when the notes are out of order or out of range.
bool MixNotes(const std::vector<Note>& notes, const MixSettings& settings, std::vector<int16_t>& pcm,
              std::string& error);

}  // namespace music
