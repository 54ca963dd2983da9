// VideoPipe: a capture as one video file, its frames streamed into the encoder.
#pragma once

#include "hosts/EncoderSettings.h"
#include "platform/CaptureBackend.h"

#include <functional>
#include <string>

// Writes the recorded stretch of the soundtrack to `path`; false when it cannot (it says why itself).
using SoundtrackWriter = std::function<bool(const std::string& path)>;
// Runs the show, handing each frame to the sink; the program's exit status.
using FrameRecorder = std::function<int(const platform::CaptureBackend::FrameSink& sink)>;

// OUT.mp4, OUT.mkv or OUT.webm: frames streamed to ffmpeg with the soundtrack, encoded under a temporary name in a
// private folder beside OUT and renamed when complete: OUT never holds a cut-short video, and an earlier file of
// that name stays until the new one replaces it whole.
int CaptureVideo(const Recording& recording, CaptureKind container, const std::string& out,
                 const SoundtrackWriter& writeSoundtrack, const FrameRecorder& record);
