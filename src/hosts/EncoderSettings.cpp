// EncoderSettings: the recording's sizes and times, and ffmpeg's arguments for each container and colour choice.
#include "hosts/EncoderSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A video's scale unless --scale says otherwise: every 2×2 colour cell of 4:2:0 inside one pixel's block.
constexpr int kVideoScale = 2;

}  // namespace

Recording RecordingOf(const CommandLine& line)
{
    const bool video = line.captureKind != CaptureKind::Folder;
    Recording recording;
    recording.fps = line.fps ? line.fps : 25;
    recording.start = line.start;
    recording.stop = std::min<uint32_t>(line.stop, DemoSettings::showEnd);
    recording.scale = line.scale ? line.scale : video ? kVideoScale : 1;
    recording.sound = line.sound != 0;
    recording.lossless = line.lossless;
    recording.chroma = line.lossless ? Chroma::Full : line.chroma;
    return recording;
}

// By default a video every player decodes: 4:2:0 colour (H.264 High, VP9 profile 0), in BT.709 and marked so. At an
// even scale every 2×2 colour cell lies inside one pixel's block and is taken whole, so pixel art stays sharp; 4:4:4
// (--chroma 444) keeps every pixel's colour at any scale, for players that decode it. Lossless: RGB H.264 at qp 0
// in MP4, FFV1 and FLAC in Matroska, lossless RGB VP9 in WebM.
std::vector<std::string> EncoderArguments(CaptureKind container, const Recording& recording, const std::string& wav,
                                          const std::string& output)
{
    const std::string size = std::to_string(recording.Width()) + "x" + std::to_string(recording.Height());
    std::vector<std::string> args = {"ffmpeg", "-loglevel",   "error", "-nostats",   "-progress",
                                     "pipe:3", "-y",          "-f",    "rawvideo",   "-pix_fmt",
                                     "bgr0",   "-video_size", size,    "-framerate", std::to_string(recording.fps),
                                     "-i",     "pipe:0"};
    if (!wav.empty()) args.insert(args.end(), {"-i", wav});
    args.insert(args.end(), {"-map", "0:v"});
    if (!wav.empty()) args.insert(args.end(), {"-map", "1:a"});
    const bool mp4 = container == CaptureKind::Mp4, webm = container == CaptureKind::WebM;
    if (recording.lossless) {
        if (mp4)
            args.insert(args.end(), {"-c:v", "libx264rgb", "-qp", "0", "-preset", "veryfast", "-pix_fmt", "bgr0"});
        else if (webm)
            args.insert(args.end(),
                        {"-c:v", "libvpx-vp9", "-lossless", "1", "-pix_fmt", "gbrp", "-row-mt", "1", "-deadline",
                         "good", "-cpu-used", "4"});
        else
            args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-g", "1"});
    } else {
        const char* chroma = recording.chroma == Chroma::Full ? "yuv444p" : "yuv420p";
        args.insert(
            args.end(),
            {"-vf",
             std::string("scale=out_color_matrix=bt709:out_range=tv:flags=neighbor+accurate_rnd,format=") + chroma,
             "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
        if (webm)
            args.insert(args.end(),
                        {"-c:v", "libvpx-vp9", "-crf", "18", "-b:v", "0", "-row-mt", "1", "-deadline", "good",
                         "-cpu-used", "4"});
        else
            args.insert(args.end(), {"-c:v", "libx264", "-crf", "14", "-preset", "medium", "-tune", "animation"});
    }
    if (!wav.empty()) {
        if (webm)
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "192k"});
        else if (recording.lossless && !mp4)
            args.insert(args.end(), {"-c:a", "flac"});
        else
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "256k"});
    }
    if (mp4) args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-f", mp4 ? "mp4" : webm ? "webm" : "matroska", output});
    return args;
}

bool EncodedFrames(const std::string& line, uint64_t& frames)
{
    if (line.compare(0, 6, "frame=") != 0) return false;
    frames = std::strtoull(line.c_str() + 6, nullptr, 10);
    return true;
}

std::string Megabytes(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    return text;
}

std::string Summary(const Recording& recording)
{
    char text[128];
    std::snprintf(text, sizeof text, "%llu frames at %u frames/s (%.2f s of the show), %dx%d",
                  static_cast<unsigned long long>(recording.Frames()), recording.fps, recording.Seconds(),
                  recording.Width(), recording.Height());
    return text;
}
