// Helpers of the sound tests: MP3 tones and their measurement (scratch directories and environment
// overrides come from support/).
#pragma once

#include "support/ScratchDirectory.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs body in a child process and returns its result (-1 when the child did not end normally);
// what the child wrote to stderr lands in errorOutput. For changes that must not touch this process.
int InChild(const std::function<int()>& body, std::string& errorOutput);

// In the calling process, for good: memfd_create fails with ENOSYS, as on a system that offers no
// memory files. False when the filter cannot be installed.
bool RefuseMemoryFiles();

// In the calling process: a mount namespace of its own with an empty tmpfs mounted noexec on
// folder, as a temporary folder where programs may not run. False without the right to mount.
bool MountNoExec(const std::string& folder);

// A sine tone as LAME encodes it (with the LAME tag, so the decoder drops the encoder's padding).
struct ToneSegment {
    double frequency;  // Hz
    double seconds;
};
std::vector<uint8_t> EncodeToneMp3(int32_t rate, int32_t channels, const std::vector<ToneSegment>& segments);

// Where the sound is in a stereo 16-bit recording and what pitch its left channel has.
struct ToneMeasure {
    size_t firstLoudFrame = 0;
    size_t lastLoudFrame = 0;    // 0 when nothing is loud
    double frequency = 0;        // from the zero crossings between the two
    size_t longestQuietRun = 0;  // frames in a row near zero between the two: a glitch when long
    double Seconds(int32_t rate) const { return double(lastLoudFrame + 1 - firstLoudFrame) / rate; }
};
ToneMeasure MeasureTone(const int16_t* samples, size_t frameCount, int32_t rate);
