// CaptureDriver: the capture backend's frames to numbered PNG files, the soundtrack beside them, and ffmpeg for video.
#include "hosts/CaptureDriver.h"

#include "hosts/DesktopHost.h"
#include "imaging/PngWriter.h"
#include "platform/CaptureBackend.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "sound/SoundtrackWav.h"
#include "storage/PackArchive.h"
#include "storage/ReplaceFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A progress bar on the error output while it is a terminal, redrawn at each new percent.
class ProgressBar {
public:
    explicit ProgressBar(uint64_t frames) : total(frames) {}

    void Draw(uint64_t done) {
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        if (percent == shown || !platform::ErrorOutputIsTerminal()) return;
        shown = percent;
        char bar[41];
        const int filled = percent * 40 / 100;
        for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
        bar[40] = '\0';
        std::fprintf(stderr, "\r[%s] %3d%%  frame %llu of %llu", bar, percent, static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(total));
        if (done >= total) std::fputc('\n', stderr);
    }

private:
    uint64_t total;
    int shown = -1;
};

// The soundtrack beside the frames, from the show's beginning; a soundtrack that cannot be decoded is only reported.
bool WriteCaptureSoundtrack(const std::string& path) {
    PackArchive archive;
    archive.Open("datas.pak", FileMode::Read);
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> mp3 = archive.ReadFile("velum.mp3", size);
    std::string error;
    if (!mp3 || !WriteSoundtrackWav(mp3.get(), size, path, error)) {
        std::fprintf(stderr, "velum: no soundtrack: %s\n", mp3 ? error.c_str() : "velum.mp3 is missing");
        return false;
    }
    return true;
}

// Records the show's frames into `folder` (which exists); the program's exit status.
int CaptureFrames(Show& show, const CommandLine& line, const std::string& folder, uint64_t& written) {
    const uint32_t fps = line.fps ? line.fps : 25;
    const uint32_t stop = line.stop == 0xFFFFFFFF ? DemoSettings::showEnd : line.stop;
    ProgressBar progress((static_cast<uint64_t>(stop - line.start) * fps + 999) / 1000);
    std::string failure;
    auto sink = [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06llu.png", static_cast<unsigned long long>(index));
        if (!WriteFileReplacing(folder + name, [&](FILE* file) {
                return WritePng(file, rgb.data(), width, height, PngCompression::Fast);
            }, failure))
            return false;
        progress.Draw(index + 1);
        return true;
    };
    auto backend = std::make_unique<platform::CaptureBackend>(fps, sink);
    platform::CaptureBackend& capture = *backend;
    platform::UseBackend(std::move(backend));
    show.options.audioEnabled = false;
    show.options.startAt = line.start;
    show.options.stopAt = stop;
    RunDemo(show, 0, 0);
    written = capture.FramesWritten();
    const bool sinkFailed = capture.SinkFailed();
    FinishRun(show);
    if (sinkFailed) {
        std::fprintf(stderr, "\nvelum: %s\n", failure.c_str());
        return 1;
    }
    return ExitStatus(show);
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

// OUT.mp4 or OUT.mkv: the frames and the soundtrack go through a temporary folder into one video by ffmpeg.
int CaptureVideo(Show& show, const CommandLine& line) {
    std::string error;
    const std::string folder = platform::MakeUniqueFolder(line.captureDir + ".frames-", error);
    if (folder.empty()) {
        std::fprintf(stderr, "velum: cannot create a folder beside %s: %s\n", line.captureDir.c_str(), error.c_str());
        return 1;
    }
    uint64_t written = 0;
    int status = CaptureFrames(show, line, folder, written);
    if (status == 0) {
        const std::string wav = folder + "/soundtrack.wav";
        const bool withSound = WriteCaptureSoundtrack(wav);
        char fps[16], from[32];
        std::snprintf(fps, sizeof fps, "%u", line.fps ? line.fps : 25);
        std::snprintf(from, sizeof from, "%.3f", line.start / 1000.0);
        std::vector<std::string> args = {"ffmpeg", "-loglevel", "error", "-y", "-framerate", fps,
                                         "-i", folder + "/frame_%06d.png"};
        if (withSound) args.insert(args.end(), {"-ss", from, "-i", wav, "-c:a", "aac", "-shortest"});
        args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", line.captureDir});
        if (platform::RunProgram(args)) {
            std::fprintf(stderr, "%llu frames in %s\n", static_cast<unsigned long long>(written),
                         line.captureDir.c_str());
        } else {
            std::fprintf(stderr, "velum: ffmpeg could not make %s (is it installed?); record PNG frames instead: "
                                 "velum --capture FOLDER\n", line.captureDir.c_str());
            status = 1;
        }
    }
    platform::RemoveFolder(folder);
    return status;
}

}  // namespace

int RunCapture(Show& show, const CommandLine& line) {
    if (EndsWith(line.captureDir, ".mp4") || EndsWith(line.captureDir, ".mkv")) return CaptureVideo(show, line);
    std::string error;
    if (!platform::MakeFolder(line.captureDir, error)) {
        std::fprintf(stderr, "velum: cannot create %s: %s\n", line.captureDir.c_str(), error.c_str());
        return 1;
    }
    uint64_t written = 0;
    const int status = CaptureFrames(show, line, line.captureDir, written);
    if (status != 0) return status;
    std::fprintf(stderr, "%llu frames in %s\n", static_cast<unsigned long long>(written), line.captureDir.c_str());
    WriteCaptureSoundtrack(line.captureDir + "/soundtrack.wav");
    return 0;
}
