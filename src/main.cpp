// velum: the show in a window or full screen, offline capture to PNG frames, or the benchmark.
#include "platform/Backend.h"
#include "platform/CaptureBackend.h"
#include "platform/Platform.h"
#include "platform/SdlBackend.h"
#include "platform/SetupSdl.h"
#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "shell/Timeline.h"
#include "shell/setup/DemoApp.h"
#include "sound/SoundtrackWav.h"
#include "storage/PackArchive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The program's one run of the show: built by static construction, living until the process ends.
Show TheShow;

// A fatal error is a failure; an interrupted run ends as the signal asked, after cleaning up.
int ExitStatus() {
    if (TheShow.record.fatalErrors) return 1;
    return platform::InterruptRequested() ? 128 + platform::InterruptSignal() : 0;
}

int RunShow(const CommandLine& line) {
    std::string error;
    std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(error);
    if (!backend) {
        std::fprintf(stderr, "velum: no display can be opened (%s).\n"
                             "To record the show instead: velum --capture frames --fps 25\n", error.c_str());
        return 1;
    }
    platform::UseBackend(std::move(backend));
    TheShow.options.startAt = line.start;
    RunDemo(TheShow, line.fullScreen, line.sound);
    FinishRun(TheShow);
    return ExitStatus();
}

// No option chosen: the setup window first; the show follows only when the viewer pressed start.
int RunSetup(const CommandLine& line) {
    std::string error;
    std::unique_ptr<platform::Backend> backend = platform::CreateSdlSetupBackend(error);
    if (!backend) {
        std::fprintf(stderr, "velum: the setup window needs a display (%s).\n"
                             "Choose instead: velum --window|--fullscreen --sound|--mute\n"
                             "or record the show: velum --capture frames --fps 25\n", error.c_str());
        return 1;
    }
    platform::UseBackend(std::move(backend));
    int status = 0;
    DemoApp app([&](int32_t fullScreenOption, int32_t soundOption) {
        platform::ReleaseBackend();   // the setup window's video system closes before the show's opens
        CommandLine chosen = line;
        chosen.fullScreen = fullScreenOption;
        chosen.sound = soundOption;
        status = RunShow(chosen);
    });
    app.InitInstance();
    if (app.showRan) return status;
    platform::ReleaseBackend();
    if (app.dialogResult < 0) {
        std::fprintf(stderr, "velum: the setup window could not be opened.\n"
                             "Choose instead: velum --window|--fullscreen --sound|--mute\n");
        return 1;
    }
    return platform::InterruptRequested() ? 128 + platform::InterruptSignal() : 0;
}

void DrawProgress(uint64_t done, uint64_t total) {
    static int shown = -1;
    const int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent == shown || !isatty(STDERR_FILENO)) return;
    shown = percent;
    char bar[41];
    const int filled = percent * 40 / 100;
    for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
    bar[40] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  frame %llu of %llu", bar, percent, static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total));
    if (done >= total) std::fputc('\n', stderr);
}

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
int CaptureFrames(const CommandLine& line, const std::string& folder, uint64_t& written) {
    const uint32_t fps = line.fps ? line.fps : 25;
    const uint32_t stop = line.stop == 0xFFFFFFFF ? DemoSettings::showEnd : line.stop;
    const uint64_t total = (static_cast<uint64_t>(stop - line.start) * fps + 999) / 1000;
    std::string failure;
    auto sink = [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06llu.png", static_cast<unsigned long long>(index));
        if (!platform::WritePng(folder + name, rgb.data(), width, height, failure)) return false;
        DrawProgress(index + 1, total);
        return true;
    };
    auto backend = std::make_unique<platform::CaptureBackend>(fps, sink);
    platform::CaptureBackend& capture = *backend;
    platform::UseBackend(std::move(backend));
    TheShow.options.audioEnabled = false;
    TheShow.options.startAt = line.start;
    TheShow.options.stopAt = stop;
    RunDemo(TheShow, 0, 0);
    written = capture.FramesWritten();
    const bool sinkFailed = capture.SinkFailed();
    FinishRun(TheShow);
    if (sinkFailed) {
        std::fprintf(stderr, "\nvelum: %s\n", failure.c_str());
        return 1;
    }
    return ExitStatus();
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

// Runs a program with these arguments (no shell) and waits for it; true when it succeeded.
bool RunProgram(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RemoveFolder(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                std::remove((folder + "/" + e->d_name).c_str());
        closedir(dir);
    }
    rmdir(folder.c_str());
}

// OUT.mp4 or OUT.mkv: the frames and the soundtrack go through a temporary folder into one video by ffmpeg.
int CaptureVideo(const CommandLine& line) {
    std::string pattern = line.captureDir + ".frames-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::fprintf(stderr, "velum: cannot create a folder beside %s: %s\n", line.captureDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const std::string folder = pattern;
    uint64_t written = 0;
    int status = CaptureFrames(line, folder, written);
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
        if (RunProgram(args)) {
            std::fprintf(stderr, "%llu frames in %s\n", static_cast<unsigned long long>(written),
                         line.captureDir.c_str());
        } else {
            std::fprintf(stderr, "velum: ffmpeg could not make %s (is it installed?); record PNG frames instead: "
                                 "velum --capture FOLDER\n", line.captureDir.c_str());
            status = 1;
        }
    }
    RemoveFolder(folder);
    return status;
}

int RunCapture(const CommandLine& line) {
    if (EndsWith(line.captureDir, ".mp4") || EndsWith(line.captureDir, ".mkv")) return CaptureVideo(line);
    if (mkdir(line.captureDir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "velum: cannot create %s: %s\n", line.captureDir.c_str(), std::strerror(errno));
        return 1;
    }
    uint64_t written = 0;
    const int status = CaptureFrames(line, line.captureDir, written);
    if (status != 0) return status;
    std::fprintf(stderr, "%llu frames in %s\n", static_cast<unsigned long long>(written), line.captureDir.c_str());
    WriteCaptureSoundtrack(line.captureDir + "/soundtrack.wav");
    return 0;
}

int RunBenchmark(const CommandLine& line) {
    const uint32_t fps = line.fps ? line.fps : 60;
    uint32_t segmentCount = 0;
    const Segment* segments = ScheduleSegments(segmentCount);
    struct Bucket {
        uint64_t frames = 0;
        double seconds = 0;
    };
    std::map<int, Bucket> buckets;   // segment number; -1 no segment, -2 closing text
    const Clock::time_point began = Clock::now();
    Clock::time_point last = began;
    double startUpSeconds = 0;
    auto sink = [&](const std::vector<uint32_t>&, int32_t, int32_t, uint64_t index) {
        const Clock::time_point now = Clock::now();
        const uint32_t v = line.start + static_cast<uint32_t>(index * 1000 / fps);
        int key = v >= DemoSettings::closingTextStart ? -2 : -1;
        for (uint32_t i = 0; i < segmentCount && key == -1; ++i)
            if (v >= segments[i].from && v < segments[i].to) key = static_cast<int>(i);
        Bucket& b = buckets[key];
        ++b.frames;
        b.seconds += std::chrono::duration<double>(now - last).count();
        last = now;
        return true;
    };
    auto backend = std::make_unique<platform::CaptureBackend>(fps, sink);
    backend->convertFrames = false;
    backend->onShowStarted = [&] {
        last = Clock::now();
        startUpSeconds = std::chrono::duration<double>(last - began).count();
    };
    platform::UseBackend(std::move(backend));
    TheShow.options.audioEnabled = false;
    TheShow.options.startAt = line.start;
    RunDemo(TheShow, 0, 0);
    FinishRun(TheShow);
    if (ExitStatus() != 0) return ExitStatus();

    std::printf("start-up: %.3f s (the final pause not counted)\n", startUpSeconds);
    std::printf("%-14s %-17s %8s %12s\n", "segment", "demo time (ms)", "frames", "frames/s");
    uint64_t frames = 0;
    double seconds = 0;
    std::vector<std::pair<int, Bucket>> rows;   // segments in table order, then the rest
    for (const auto& row : buckets)
        if (row.first >= 0) rows.push_back(row);
    for (int key : {-1, -2})
        if (buckets.count(key)) rows.push_back({key, buckets[key]});
    for (const auto& [key, b] : rows) {
        char name[32], window[32];
        if (key == -2) {
            std::snprintf(name, sizeof name, "closing text");
            std::snprintf(window, sizeof window, "%u-%u", DemoSettings::closingTextStart, DemoSettings::showEnd);
        } else if (key == -1) {
            std::snprintf(name, sizeof name, "no segment");
            std::snprintf(window, sizeof window, "-");
        } else {
            std::snprintf(name, sizeof name, "%d", key);
            std::snprintf(window, sizeof window, "%u-%u", segments[key].from, segments[key].to);
        }
        std::printf("%-14s %-17s %8llu %12.1f\n", name, window, static_cast<unsigned long long>(b.frames),
                    b.seconds > 0 ? b.frames / b.seconds : 0.0);
        frames += b.frames;
        seconds += b.seconds;
    }
    std::printf("%-14s %-17s %8llu %12.1f\n", "all", "", static_cast<unsigned long long>(frames),
                seconds > 0 ? frames / seconds : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) {
        std::fprintf(stderr, "velum: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    platform::InstallInterruptHandler();
    switch (line.mode) {
    case CommandLine::Mode::Help: std::fputs(UsageText(), stdout); return 0;
    case CommandLine::Mode::Version: std::puts("velum 1.2.0"); return 0;
    case CommandLine::Mode::Capture: return RunCapture(line);
    case CommandLine::Mode::Benchmark: return RunBenchmark(line);
    case CommandLine::Mode::Show: break;
    }
    return line.chosen ? RunShow(line) : RunSetup(line);
}
