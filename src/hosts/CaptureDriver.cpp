// CaptureDriver: the capture backend's frames, each pixel as an N×N block, to numbered PNG files beside the
// soundtrack, or streamed with the soundtrack into ffmpeg for one video; a progress report throughout.
#include "hosts/CaptureDriver.h"

#include "hosts/CaptureFiles.h"
#include "hosts/CaptureProgress.h"
#include "hosts/DesktopHost.h"
#include "hosts/EncoderSettings.h"
#include "hosts/FrameScaling.h"
#include "hosts/VideoPipe.h"
#include "imaging/PngWriter.h"
#include "manifest/ShowManifest.h"
#include "platform/CaptureBackend.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "sound/SoundtrackWav.h"
#include "storage/PackArchive.h"
#include "storage/ReplaceFile.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The recorded stretch of the soundtrack as a WAV file; false when it cannot be read, decoded or written, with the
// reason said on stderr.
bool WriteCaptureSoundtrack(const std::string& path, const Recording& recording)
{
    PackArchive archive;
    const bool opened = archive.Open(DemoSettings::archiveName, FileMode::Read) == PackResult::Ok;
    const std::string openError = archive.GetErrorText();
    uint32_t size = 0;
    const char* const name = manifest::EntryOf(manifest::Asset::Soundtrack).name;
    std::unique_ptr<uint8_t[]> mp3 = archive.ReadFile(name, size);
    if (!mp3) {
        const std::string reason = *archive.GetErrorText() ? archive.GetErrorText()
            : opened                                       ? std::string(name) + " is not in the archive"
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

// Runs the show through the capture backend, handing each frame (scaled) to `sink`; the program's exit status, 1
// when the sink failed (it says why itself).
int RecordFrames(Show& show, const Recording& recording, const platform::CaptureBackend::FrameSink& sink)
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
    CaptureProgress progress(recording.Frames());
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

}  // namespace

int RunCapture(const ArchiveSearch& search, const CommandLine& line)
{
    const auto owned = std::make_unique<Show>();  // the host's own, for this one run
    Show& show = *owned;
    show.archiveSearch = search;
    const bool video = line.captureKind != CaptureKind::Folder;
    const Recording recording = RecordingOf(line);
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
    return CaptureVideo(
        recording, line.captureKind, line.captureDir,
        [&](const std::string& wav) { return WriteCaptureSoundtrack(wav, recording); },
        [&](const platform::CaptureBackend::FrameSink& sink) { return RecordFrames(show, recording, sink); });
}
