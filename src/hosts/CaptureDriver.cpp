// CaptureDriver: the capture backend's frames, each pixel as an N×N block, to numbered PNG files beside the
// soundtrack, or streamed with the soundtrack into ffmpeg for one video; a progress report throughout.
#include "hosts/CaptureDriver.h"

#include "hosts/DesktopHost.h"
#include "imaging/PngWriter.h"
#include "platform/CaptureBackend.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/UserFolders.h"
#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "sound/SoundtrackWav.h"
#include "storage/PackArchive.h"
#include "storage/ReplaceFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t kSampleRate = 44100;

// A video's scale unless --scale says otherwise: every 2×2 colour cell of 4:2:0 inside one pixel's block.
constexpr int kVideoScale = 2;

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
    uint64_t FirstSample() const { return start * kSampleRate / 1000; }
    uint64_t SampleCount() const { return stop * kSampleRate / 1000 - FirstSample(); }
};

// Progress on the error output: on a terminal a bar redrawn a few times a second with the frames done, frames a
// second and the time left; otherwise one plain line at every new tenth, so that logs show it. It reaches 100 %
// only when the output is complete.
class Progress {
public:
    explicit Progress(uint64_t frames)
        : total(frames ? frames : 1), terminal(platform::ErrorOutputIsTerminal()), began(Clock::now())
    { }

    // `done` frames are through; the last one counts once the output is complete.
    void Update(uint64_t done) { Show(std::min(done, total - 1), false); }

    // Every frame is through and the output is complete; the bar's line is ended.
    void Complete() { Show(total, true); }

    // The run stopped: the bar's line is ended.
    void Close()
    {
        if (terminal && drawn) std::fputc('\n', stderr);
        drawn = false;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Show(uint64_t done, bool complete)
    {
        const Clock::time_point now = Clock::now();
        if (terminal) {
            if (drawn && !complete && now - lastDraw < std::chrono::milliseconds(200)) return;
            lastDraw = now;
            drawn = true;
            char bar[31];
            const uint64_t filled = done * 30 / total;
            for (uint64_t i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
            bar[30] = '\0';
            std::fprintf(stderr, "\r[%s] %3d%%  %llu/%llu frames  %s   ", bar, static_cast<int>(done * 100 / total),
                         static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                         Speed(done, now, complete).c_str());
            if (complete) Close();
        } else {
            // Every tenth once and in order, even when the count leaps past several (an encoder reports its
            // frames in bursts): a tenth passed over is reported with the first count that reached it.
            const int tenth = static_cast<int>(done * 10 / total);
            if (tenth <= shownTenth) return;
            while (shownTenth < tenth) {
                ++shownTenth;
                const uint64_t at = shownTenth == tenth ? done : (shownTenth * total + 9) / 10;
                std::fprintf(stderr, "velum: %d%%, %llu of %llu frames, %s\n", shownTenth * 10,
                             static_cast<unsigned long long>(at), static_cast<unsigned long long>(total),
                             Speed(at, now, complete && shownTenth == tenth).c_str());
            }
        }
        std::fflush(stderr);
    }

    std::string Speed(uint64_t done, Clock::time_point now, bool complete) const
    {
        const double seconds = std::chrono::duration<double>(now - began).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        char text[64];
        if (complete) {
            std::snprintf(text, sizeof text, "%.1f frames/s, done in %.1f s", rate, seconds);
        } else if (done + 1 >= total) {
            return "finishing the file";
        } else if (rate <= 0) {
            return "starting";
        } else {
            const uint64_t left = static_cast<uint64_t>((total - done) / rate + 0.5);
            std::snprintf(text, sizeof text, "%.1f frames/s, %llu:%02llu left", rate,
                          static_cast<unsigned long long>(left / 60), static_cast<unsigned long long>(left % 60));
        }
        return text;
    }

    uint64_t total;
    bool terminal;
    Clock::time_point began, lastDraw;
    bool drawn = false;
    int shownTenth = 0;
};

// Every pixel of a width×height frame as a scale×scale block of `out`.
void ScaleFrame(const std::vector<uint32_t>& rgb, int32_t width, int32_t height, int scale, std::vector<uint32_t>& out)
{
    const size_t outWidth = static_cast<size_t>(width) * scale;
    out.resize(outWidth * height * scale);
    uint32_t* d = out.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* s = rgb.data() + static_cast<size_t>(y) * width;
        uint32_t* row = d;
        for (int32_t x = 0; x < width; ++x, d += scale) std::fill(d, d + scale, s[x]);
        for (int i = 1; i < scale; ++i, d += outWidth) std::copy(row, row + outWidth, d);
    }
}

// The frame as the sink should see it: `rgb` itself at scale 1, else the scaled copy in `scaled`.
const std::vector<uint32_t>& ScaledFrame(const std::vector<uint32_t>& rgb, int32_t& width, int32_t& height, int scale,
                                         std::vector<uint32_t>& scaled)
{
    if (scale == 1) return rgb;
    ScaleFrame(rgb, width, height, scale, scaled);
    width *= scale;
    height *= scale;
    return scaled;
}

// The recorded stretch of the soundtrack as a WAV file; false when it cannot be read, decoded or written, with the
// reason said on stderr.
bool WriteCaptureSoundtrack(const std::string& path, const Recording& recording)
{
    PackArchive archive;
    const bool opened = archive.Open(DemoSettings::archiveName, FileMode::Read) == PackResult::Ok;
    const std::string openError = archive.GetErrorText();
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> mp3 = archive.ReadFile("velum.mp3", size);
    if (!mp3) {
        const std::string reason = *archive.GetErrorText() ? archive.GetErrorText()
            : opened                                       ? "velum.mp3 is not in the archive"
                                                           : openError;
        std::fprintf(stderr, "velum: the soundtrack cannot be read: %s (--mute records the show without sound)\n",
                     reason.c_str());
        return false;
    }
    std::string error;
    bool unreadable = false;
    if (!WriteSoundtrackWav(mp3.get(), size, path, error, &unreadable, recording.FirstSample(),
                            recording.SampleCount())) {
        if (unreadable)  // the error says so itself
            std::fprintf(stderr, "velum: %s (--mute records the show without sound)\n", error.c_str());
        else
            std::fprintf(stderr, "velum: the soundtrack could not be written: %s\n", error.c_str());
        return false;
    }
    return true;
}

using FrameSink = std::function<bool(const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index)>;

// Runs the show through the capture backend, handing each frame (scaled) to `sink`; the program's exit status, 1
// when the sink failed (it says why itself).
int RecordFrames(Show& show, const Recording& recording, const FrameSink& sink)
{
    std::vector<uint32_t> scaled;
    auto scaling = [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index) {
        const std::vector<uint32_t>& frame = ScaledFrame(rgb, width, height, recording.scale, scaled);
        return sink(frame, width, height, index);
    };
    auto backend = std::make_unique<platform::CaptureBackend>(recording.fps, scaling);
    platform::CaptureBackend& capture = *backend;
    platform::UseBackend(std::move(backend));
    show.options.audioEnabled = false;
    show.options.startAt = recording.start;
    show.options.stopAt = recording.stop;
    // The frames are scaled here, after the backend: the show's own scale (its window's) stays 1.
    RunDemo(show, 0, 0);
    const bool sinkFailed = capture.SinkFailed();
    FinishRun(show);
    const int status = ExitStatus(show);
    return status == 0 && sinkFailed ? 1 : status;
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

// frame_ + six digits + .png, or soundtrack.wav: the only names a capture writes into its folder (366.5 s at the
// highest frame rate is fewer than a million frames).
bool IsCaptureFileName(const std::string& n)
{
    if (n == "soundtrack.wav") return true;
    if (n.size() != 16 || n.compare(0, 6, "frame_") != 0 || n.compare(12, 4, ".png") != 0) return false;
    return std::all_of(n.begin() + 6, n.begin() + 12, [](char c) { return c >= '0' && c <= '9'; });
}

bool IsCaptureFile(const platform::FolderEntry& entry)
{
    return entry.isFile && IsCaptureFileName(entry.name);
}

constexpr char kPrivatePrefix[] = ".velum-capture-";

// The private folder of a capture (.velum-capture- and the six characters mkdtemp chooses).
bool IsPrivateFolderName(const std::string& n)
{
    const size_t prefix = sizeof kPrivatePrefix - 1;
    return n.size() == prefix + 6 && n.compare(0, prefix, kPrivatePrefix) == 0 &&
        std::all_of(n.begin() + prefix, n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A name WriteFileReplacing uses while a file is written: the file's name, a dot and six characters.
bool IsUnfinishedFileName(const std::string& n)
{
    const size_t dot = n.size() < 7 ? std::string::npos : n.size() - 7;
    return dot != std::string::npos && n[dot] == '.' && IsCaptureFileName(n.substr(0, dot)) &&
        std::all_of(n.begin() + dot + 1, n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Removes what a capture that was killed left in its private folder, and the folder; false (nothing more removed)
// when the folder holds anything a capture does not write.
bool RemoveLeftover(const std::string& path, std::string& foreign)
{
    std::vector<platform::FolderEntry> entries;
    std::string error;
    if (!platform::ListFolder(path, entries, error)) {
        foreign = error;
        return false;
    }
    for (const platform::FolderEntry& e : entries)
        if (!e.isFile || !(IsCaptureFileName(e.name) || IsUnfinishedFileName(e.name))) {
            foreign = "it holds " + e.name;
            return false;
        }
    for (const platform::FolderEntry& e : entries) std::remove((path + "/" + e.name).c_str());
    if (rmdir(path.c_str()) != 0) {
        foreign = std::strerror(errno);
        return false;
    }
    return true;
}

// Moves the new capture's files from `fresh` into `folder` after removing the earlier capture's there.
bool ReplaceCapture(const std::string& fresh, const std::string& folder, std::string& error)
{
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, entries, error)) return false;
    for (const platform::FolderEntry& e : entries)
        if (IsCaptureFile(e) && std::remove((folder + "/" + e.name).c_str()) != 0) {
            error = "cannot remove the earlier " + e.name + ": " + std::strerror(errno);
            return false;
        }
    if (!platform::ListFolder(fresh, entries, error)) return false;
    for (const platform::FolderEntry& e : entries)
        if (!platform::MoveFile(fresh + "/" + e.name, folder + "/" + e.name, error)) return false;
    return true;
}

// Whether `folder` may take a capture: it holds nothing but an earlier capture's files and the private folders of
// captures that were killed (removed here). Holding the folder's lock, no other capture is writing into it, so
// every private folder found is a leftover. Says why not on stderr.
bool PrepareCaptureFolder(const std::string& folder, platform::FolderLock& lock)
{
    std::string error;
    switch (lock.Lock(folder, error)) {
    case platform::FolderLock::Result::Locked: break;
    case platform::FolderLock::Result::Busy:
        std::fprintf(stderr, "velum: another capture is writing into %s: let it end, or capture elsewhere\n",
                     folder.c_str());
        return false;
    case platform::FolderLock::Result::Failed:
        std::fprintf(stderr, "velum: cannot lock %s for the capture: %s\n", folder.c_str(), error.c_str());
        return false;
    }
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, entries, error)) {
        std::fprintf(stderr, "velum: cannot read %s: %s\n", folder.c_str(), error.c_str());
        return false;
    }
    for (const platform::FolderEntry& e : entries) {
        if (IsCaptureFile(e)) continue;
        std::string foreign;
        if (IsPrivateFolderName(e.name) && platform::KindOf(folder + "/" + e.name) == platform::PathKind::Folder) {
            if (RemoveLeftover(folder + "/" + e.name, foreign)) continue;
            std::fprintf(stderr,
                         "velum: %s holds %s, which looks like an unfinished capture's but is not (%s): "
                         "capture into a new or empty folder\n",
                         folder.c_str(), e.name.c_str(), foreign.c_str());
            return false;
        }
        std::fprintf(stderr,
                     "velum: %s holds %s, which is not a capture's frame or soundtrack: "
                     "capture into a new or empty folder\n",
                     folder.c_str(), e.name.c_str());
        return false;
    }
    return true;
}

// DIR: numbered PNG frames and soundtrack.wav, recorded in a private folder inside DIR and moved into place when
// complete, so that DIR holds either the earlier capture or the new one, never a mixture.
int CaptureFolder(Show& show, const Recording& recording, std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string error;
    bool made = false;
    platform::FolderLock lock;
    switch (platform::KindOf(folder)) {
    case platform::PathKind::Missing:
        if (!platform::MakeFolder(folder, error)) {
            std::fprintf(stderr, "velum: cannot create %s: %s\n", folder.c_str(), error.c_str());
            return 1;
        }
        made = true;
        [[fallthrough]];
    case platform::PathKind::Folder:
        if (!PrepareCaptureFolder(folder, lock)) {
            if (made) platform::RemoveFolder(folder);
            return 1;
        }
        break;
    default: std::fprintf(stderr, "velum: cannot capture into %s: it is not a folder\n", folder.c_str()); return 1;
    }
    const std::string fresh = platform::MakeUniqueFolder(folder + "/" + kPrivatePrefix, error);
    if (fresh.empty()) {
        std::fprintf(stderr, "velum: cannot write into %s: %s\n", folder.c_str(), error.c_str());
        if (made) platform::RemoveFolder(folder);
        return 1;
    }
    Progress progress(recording.Frames());
    std::string failure;
    auto sink = [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(index));
        if (!WriteFileReplacing(
                fresh + "/" + name,
                [&](FILE* file) { return WritePng(file, rgb.data(), width, height, PngCompression::Fast); }, failure))
            return false;
        progress.Update(index + 1);
        return true;
    };
    // The soundtrack first: a capture that cannot have its sound fails before any frame is drawn.
    int status = recording.sound && !WriteCaptureSoundtrack(fresh + "/soundtrack.wav", recording) ? 1 : 0;
    if (status == 0 && platform::InterruptRequested()) status = 128 + platform::InterruptSignal();
    if (status == 0) {
        status = RecordFrames(show, recording, sink);
        if (status != 0) progress.Close();
        if (!failure.empty() && !platform::InterruptRequested()) std::fprintf(stderr, "velum: %s\n", failure.c_str());
    }
    if (status == 0 && !ReplaceCapture(fresh, folder, error)) {
        std::fprintf(stderr, "velum: cannot move the frames into %s: %s\n", folder.c_str(), error.c_str());
        status = 1;
    }
    platform::RemoveFolder(fresh);
    if (status == 0) progress.Complete();
    progress.Close();
    if (status != 0) {
        if (made) platform::RemoveFolder(folder);
        return status;
    }
    std::vector<platform::FolderEntry> entries;
    uint64_t bytes = 0;
    if (platform::ListFolder(folder, entries, error))
        for (const platform::FolderEntry& e : entries) bytes += platform::FileSize(folder + "/" + e.name);
    std::fprintf(stderr, "velum: %s/ holds %s, %s%s\n", folder.c_str(), Summary(recording).c_str(),
                 Megabytes(bytes).c_str(), recording.sound ? "" : ", without sound (--mute)");
    return 0;
}

// ffmpeg's arguments: raw frames (bytes B, G, R, unused) on its standard input, the soundtrack from `wav` when
// given, the video to `output`; its progress on descriptor 3.
//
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

// A killed video capture leaves its private folder beside OUT: OUT.part- and six characters, holding the soundtrack
// and the partial video. Each one whose lock is free belongs to no running capture and is removed, unless it holds
// anything a video capture does not write.
void RemoveVideoLeftovers(const std::string& out, const std::string& own)
{
    const size_t slash = out.rfind('/');
    const std::string where = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    const std::string prefix = out.substr(where.size()) + ".part-";
    std::vector<platform::FolderEntry> entries, inside;
    std::string error;
    if (!platform::ListFolder(where.empty() ? "." : where, entries, error)) return;
    for (const platform::FolderEntry& e : entries) {
        const std::string path = where + e.name;
        if (e.name.size() != prefix.size() + 6 || e.name.compare(0, prefix.size(), prefix) != 0 || path == own ||
            !std::all_of(e.name.begin() + prefix.size(), e.name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) ||
            platform::KindOf(path) != platform::PathKind::Folder)
            continue;
        platform::FolderLock lock;
        if (lock.Lock(path, error) != platform::FolderLock::Result::Locked ||
            !platform::ListFolder(path, inside, error))
            continue;
        if (std::all_of(inside.begin(), inside.end(), [](const platform::FolderEntry& f) {
                return f.isFile && (f.name == "video" || IsCaptureFileName(f.name) || IsUnfinishedFileName(f.name));
            }))
            platform::RemoveFolder(path);
    }
}

// OUT.mp4, OUT.mkv or OUT.webm: frames streamed to ffmpeg with the soundtrack, encoded under a temporary name in a
// private folder beside OUT and renamed when complete: OUT never holds a cut-short video, and an earlier file of
// that name stays until the new one replaces it whole.
int CaptureVideo(Show& show, const Recording& recording, CaptureKind container, const std::string& out)
{
    std::string error;
    const std::string folder = platform::MakeUniqueFolder(out + ".part-", error);
    if (folder.empty()) {
        std::fprintf(stderr, "velum: cannot create a folder beside %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    // Held while the capture runs, so that another capture beside OUT does not take the folder for a leftover.
    auto lock = std::make_unique<platform::FolderLock>();
    if (lock->Lock(folder, error) != platform::FolderLock::Result::Locked) {
        std::fprintf(stderr, "velum: cannot lock %s for the capture: %s\n", folder.c_str(), error.c_str());
        platform::RemoveFolder(folder);
        return 1;
    }
    RemoveVideoLeftovers(out, folder);
    const std::string wav = recording.sound ? folder + "/soundtrack.wav" : "", partial = folder + "/video";
    int status = recording.sound && !WriteCaptureSoundtrack(wav, recording) ? 1 : 0;
    if (status == 0 && platform::InterruptRequested()) status = 128 + platform::InterruptSignal();
    std::string failure;
    if (status == 0) {
        Progress progress(recording.Frames());
        uint64_t encoded = 0;
        auto report = [&](const std::string& line) {
            if (line.compare(0, 6, "frame=") == 0) {
                encoded = std::strtoull(line.c_str() + 6, nullptr, 10);
                progress.Update(encoded);
            }
        };
        platform::FedProgram encoder;
        bool made = encoder.Start(EncoderArguments(container, recording, wav, partial), report, failure);
        if (made) {
            auto sink = [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t) {
                if (width != recording.Width() || height != recording.Height()) {  // the encoder expects one size
                    failure = "a frame of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
                    return false;
                }
                return encoder.Write(rgb.data(), rgb.size() * sizeof rgb[0], failure);
            };
            status = RecordFrames(show, recording, sink);
            made = status == 0 && encoder.Finish(failure, [&] { progress.Update(encoded); });
        }
        if (made && !platform::MoveFile(partial, out, failure)) {
            failure = "cannot rename the finished video: " + failure;
            made = false;
        }
        if (made) {
            failure.clear();
            progress.Complete();
        }
        progress.Close();
        if (platform::InterruptRequested()) {
            status = 128 + platform::InterruptSignal();
        } else if (!made && (status == 0 || !failure.empty())) {
            // The encoder's own failure (a fatal error of the show has said its message already).
            std::fprintf(stderr, "velum: %s could not be made: %s; record PNG frames instead: velum --capture FOLDER\n",
                         out.c_str(), failure.c_str());
            status = 1;
        }
    }
    lock.reset();
    platform::RemoveFolder(folder);
    if (status == 0)
        std::fprintf(stderr, "velum: %s holds %s, %s%s\n", out.c_str(), Summary(recording).c_str(),
                     Megabytes(platform::FileSize(out)).c_str(), recording.sound ? ", with sound" : ", without sound");
    return status;
}

}  // namespace

int RunCapture(Show& show, const CommandLine& line)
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
    if (!video) {
        // The working folder takes the information files of every run: it would refuse the next capture.
        const std::string canonical = platform::CanonicalFolder(line.captureDir);
        if (!canonical.empty() && canonical == platform::CanonicalFolder(platform::WorkingFolder())) {
            std::fprintf(stderr,
                         "velum: --capture %s: that is the working folder, where every run also writes file_id.diz "
                         "and velum.nfo; capture into a folder of its own, such as --capture frames\n",
                         line.captureDir.c_str());
            return 2;
        }
        return CaptureFolder(show, recording, line.captureDir);
    }
    if (!recording.lossless && recording.chroma == Chroma::Default && recording.scale % 2 != 0)
        std::fprintf(stderr,
                     "velum: note: at scale %d the 4:2:0 colour of the video mixes neighbouring pixels' colours; an "
                     "even --scale or --chroma 444 keeps every pixel's colour\n",
                     recording.scale);
    return CaptureVideo(show, recording, line.captureKind, line.captureDir);
}
