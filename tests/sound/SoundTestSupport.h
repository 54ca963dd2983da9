// Helpers of the sound tests: scratch directories, environment overrides, MP3 tones and their measurement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A new empty directory, removed with its contents at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::string& Path() const { return path; }
    // Names of the files in it that start with prefix.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const;

private:
    std::string path;
};

// Sets (or with a null value, unsets) an environment variable until the end of the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();

private:
    std::string name;
    bool hadValue;
    std::string oldValue;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);

// A sine tone as LAME encodes it (with the LAME tag, so the decoder drops the encoder's padding).
struct ToneSegment {
    double frequency;   // Hz
    double seconds;
};
std::vector<uint8_t> EncodeToneMp3(int32_t rate, int32_t channels, const std::vector<ToneSegment>& segments);

// Where the sound is in a stereo 16-bit recording and what pitch its left channel has.
struct ToneMeasure {
    size_t firstLoudFrame = 0;
    size_t lastLoudFrame = 0;   // 0 when nothing is loud
    double frequency = 0;       // from the zero crossings between the two
    size_t longestQuietRun = 0; // frames in a row near zero between the two: a glitch when long
    double Seconds(int32_t rate) const { return double(lastLoudFrame + 1 - firstLoudFrame) / rate; }
};
ToneMeasure MeasureTone(const int16_t* samples, size_t frameCount, int32_t rate);
