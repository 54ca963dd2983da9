// EncoderSettings: what a capture records (frames, size, soundtrack stretch) and the encoder's arguments for a video.
#pragma once

#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t kCaptureSampleRate = 44100;

// What is recorded: frame k shows demo time start + k * 1000 / fps (whole milliseconds) while that is before stop.
struct Recording {
    uint32_t fps = 25;
    uint32_t start = 0;
    uint32_t stop = DemoSettings::showEnd;
    int scale = 1;
    bool sound = true;  // the soundtrack with the frames
    bool lossless = false;
    Chroma chroma = Chroma::Default;

    uint64_t Frames() const { return (static_cast<uint64_t>(stop - start) * fps + 999) / 1000; }
    int32_t Width() const { return DemoSettings::screenWidth * scale; }
    int32_t Height() const { return DemoSettings::screenHeight * scale; }
    double Seconds() const { return static_cast<double>(Frames()) / fps; }
    // The soundtrack's stereo frames of [start, stop), the first one sounding with frame 0.
    uint64_t FirstSample() const { return start * kCaptureSampleRate / 1000; }
    uint64_t SampleCount() const { return stop * kCaptureSampleRate / 1000 - FirstSample(); }
};

// The recording the command line asks for (a video's scale is 2 unless --scale says otherwise).
Recording RecordingOf(const CommandLine& line);

// The encoder's arguments: raw frames (bytes B, G, R, unused) on its standard input, the soundtrack from `wav` when
// given, the video to `output`; its progress on descriptor 3.
std::vector<std::string> EncoderArguments(CaptureKind container, const Recording& recording, const std::string& wav,
                                          const std::string& output);

// One line of the encoder's progress: true with `frames` set when it counts the frames encoded so far.
bool EncodedFrames(const std::string& line, uint64_t& frames);

// "N frames at F frames/s (S s of the show), WxH": what a finished capture says it holds.
std::string Summary(const Recording& recording);
std::string Megabytes(uint64_t bytes);
