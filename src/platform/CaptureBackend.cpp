// CaptureBackend: frame k of the show is taken at start + k * 1000 / fps milliseconds of virtual time.
#include "platform/CaptureBackend.h"

namespace platform {

CaptureBackend::CaptureBackend(uint32_t framesPerSecond, FrameSink frameSink)
    : fps(framesPerSecond ? framesPerSecond : 1), sink(std::move(frameSink))
{
    echoMessageBoxes = true;
    keepFrames = false;
}

uint32_t CaptureBackend::Now()
{
    if (!showStarted) return clock;
    return base + static_cast<uint32_t>(frames * 1000 / fps);
}

void CaptureBackend::ShowStarted()
{
    showStarted = true;
    base = clock;
    if (onShowStarted) onShowStarted();
}

bool CaptureBackend::ShowFrame(const WindowState& window, const SurfaceState& back)
{
    if (!showStarted) return true;  // loading checkpoints are neither recorded nor timed
    ++presentCount;
    if (onFrame) onFrame(window, back);
    if (convertFrames) SurfaceToRgb(back, rgb);
    if (sink && !sinkFailed && !sink(rgb, back.width, back.height, frames)) {
        sinkFailed = true;
        Post({window.id, MessageKind::Close, 0, 0});
    }
    ++frames;
    return true;
}

}  // namespace platform
