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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A progress bar on the error output while it is a terminal, redrawn at each new percent.
class ProgressBar {
public:
    explicit ProgressBar(uint64_t frames) : total(frames) { }

    void Draw(uint64_t done)
    {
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

enum class Soundtrack { Written, Missing, Failed };

// The soundtrack beside the frames, from the show's beginning. A soundtrack missing or not decodable is only
// reported; one that cannot be written is a failure of the capture. Both are said on stderr.
Soundtrack WriteCaptureSoundtrack(const std::string& path)
{
    PackArchive archive;
    archive.Open("datas.pak", FileMode::Read);
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> mp3 = archive.ReadFile("velum.mp3", size);
    if (!mp3) {
        std::fprintf(stderr, "velum: no soundtrack: velum.mp3 is missing\n");
        return Soundtrack::Missing;
    }
    std::string error;
    bool unreadable = false;
    if (!WriteSoundtrackWav(mp3.get(), size, path, error, &unreadable)) {
        std::fprintf(stderr, "velum: %s: %s\n", unreadable ? "no soundtrack" : "the soundtrack could not be written",
                     error.c_str());
        return unreadable ? Soundtrack::Missing : Soundtrack::Failed;
    }
    return Soundtrack::Written;
}

// Records the show's frames into `folder` (which exists); the program's exit status.
int CaptureFrames(Show& show, const CommandLine& line, const std::string& folder, uint64_t& written)
{
    const uint32_t fps = line.fps ? line.fps : 25;
    const uint32_t stop = line.stop == 0xFFFFFFFF ? DemoSettings::showEnd : line.stop;
    ProgressBar progress((static_cast<uint64_t>(stop - line.start) * fps + 999) / 1000);
    std::string failure;
    auto sink = [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06llu.png", static_cast<unsigned long long>(index));
        if (!WriteFileReplacing(
                folder + name,
                [&](FILE* file) { return WritePng(file, rgb.data(), width, height, PngCompression::Fast); }, failure))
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

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

// OUT.mp4 or OUT.mkv: the frames and the soundtrack go through a temporary folder into one video by ffmpeg.
int CaptureVideo(Show& show, const CommandLine& line)
{
    std::string error;
    const std::string folder = platform::MakeUniqueFolder(line.captureDir + ".frames-", error);
    if (folder.empty()) {
        std::fprintf(stderr, "velum: cannot create a folder beside %s: %s\n", line.captureDir.c_str(), error.c_str());
        return 1;
    }
    uint64_t written = 0;
    int status = CaptureFrames(show, line, folder, written);
    const std::string wav = folder + "/soundtrack.wav";
    const Soundtrack sound = status == 0 ? WriteCaptureSoundtrack(wav) : Soundtrack::Failed;
    if (sound == Soundtrack::Failed && status == 0) status = 1;
    if (status == 0) {
        // Encoded under a name in the temporary folder and renamed when complete: the final name never holds a
        // cut-short video, and an earlier file of that name stays until the new one replaces it whole.
        const std::string partial = folder + "/video" + line.captureDir.substr(line.captureDir.size() - 4);
        char fps[16], from[32];
        std::snprintf(fps, sizeof fps, "%u", line.fps ? line.fps : 25);
        std::snprintf(from, sizeof from, "%.3f", line.start / 1000.0);
        std::vector<std::string> args = {"ffmpeg",     "-loglevel", "error", "-y",
                                         "-framerate", fps,         "-i",    folder + "/frame_%06d.png"};
        if (sound == Soundtrack::Written) args.insert(args.end(), {"-ss", from, "-i", wav, "-c:a", "aac", "-shortest"});
        args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", partial});
        std::string failure;
        if (platform::RunProgram(args, failure) && std::rename(partial.c_str(), line.captureDir.c_str()) == 0) {
            std::fprintf(stderr, "%llu frames in %s\n", static_cast<unsigned long long>(written),
                         line.captureDir.c_str());
        } else if (platform::InterruptRequested()) {
            status = 128 + platform::InterruptSignal();
        } else {
            if (failure.empty()) failure = "cannot rename the finished video: " + std::string(std::strerror(errno));
            std::fprintf(stderr, "velum: %s could not be made: %s; record PNG frames instead: velum --capture FOLDER\n",
                         line.captureDir.c_str(), failure.c_str());
            status = 1;
        }
    }
    platform::RemoveFolder(folder);
    return status;
}

}  // namespace

int RunCapture(Show& show, const CommandLine& line)
{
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
    return WriteCaptureSoundtrack(line.captureDir + "/soundtrack.wav") == Soundtrack::Failed ? 1 : 0;
}
