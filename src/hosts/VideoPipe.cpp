// VideoPipe: the encoder fed through a pipe, its progress read back, the video renamed into place when complete.
#include "hosts/VideoPipe.h"

#include "hosts/CaptureFiles.h"
#include "hosts/CaptureProgress.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/Process.h"

#include <cstdio>
#include <memory>

// Runs a capture in a fixed order: private folder, lock, soundtrack, encoder, frames, rename,
// clean-up. `status` carries the exit status and decides whether the next stage starts, `made`
// tells whether the video is still good, and `failure` holds the reason for the final message. The
// frame recorder pushes each frame through a sink into the encoder, while the encoder's progress
// lines come back to drive the progress display.
int CaptureVideo(const Recording& recording, CaptureKind container, const std::string& out,
                 const SoundtrackWriter& writeSoundtrack, const FrameRecorder& record)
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
    // The soundtrack is written whole before the encoder starts, because the encoder opens it as
    // an input file; with sound off the empty path leaves the audio arguments out.
    int status = recording.sound && !writeSoundtrack(wav) ? 1 : 0;
    if (status == 0 && platform::InterruptRequested()) status = 128 + platform::InterruptSignal();
    std::string failure;
    if (status == 0) {
        CaptureProgress progress(recording.Frames());
        uint64_t encoded = 0;
        auto report = [&](const std::string& line) {
            // Other progress lines leave `encoded` alone, so it keeps the last count for the
            // callback given to Finish.
            if (EncodedFrames(line, encoded)) progress.Update(encoded);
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
            status = record(sink);
            // Finish is reached only when the show ended with status 0; a stopped run is never
            // completed as a video.
            made = status == 0 && encoder.Finish(failure, [&] { progress.Update(encoded); });
        }
        // The rename waits for Finish, since until then the file may lack its end.
        if (made && !platform::MoveFile(partial, out, failure)) {
            failure = "cannot rename the finished video: " + failure;
            made = false;
        }
        if (made) {
            failure.clear();
            progress.Complete();
        }
        progress.Close();
        // An interrupt outranks the other results, even once the video is in place: signal 2 gives
        // 130, and no summary is printed.
        if (platform::InterruptRequested()) {
            status = 128 + platform::InterruptSignal();
        } else if (!made && (status == 0 || !failure.empty())) {
            // The encoder's own failure (a fatal error of the show has said its message already).
            std::fprintf(stderr, "velum: %s could not be made: %s; record PNG frames instead: velum --capture FOLDER\n",
                         out.c_str(), failure.c_str());
            status = 1;
        }
    }
    // The lock on the folder is let go before the folder is removed, and both happen after
    // failures too.
    lock.reset();
    platform::RemoveFolder(folder);
    if (status == 0)
        std::fprintf(stderr, "velum: %s holds %s, %s%s\n", out.c_str(), Summary(recording).c_str(),
                     Megabytes(platform::FileSize(out)).c_str(), recording.sound ? ", with sound" : ", without sound");
    return status;
}
