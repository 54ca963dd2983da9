// CaptureBackend: offline recording; the clock moves a fixed step per frame of the show and frames go to a sink.
#pragma once

#include "platform/HeadlessBackend.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class CaptureBackend : public HeadlessBackend {
public:
    // Receives frame `index` of the show as 0x00RRGGBB words; returns false to stop the recording.
    using FrameSink =
        std::function<bool(const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index)>;

    CaptureBackend(uint32_t framesPerSecond, FrameSink sink);

    uint32_t Now() override;
    void ShowStarted() override;
    bool ShowFrame(const WindowState& window, const SurfaceState& back) override;

    uint64_t FramesWritten() const { return frames; }

    bool convertFrames = true;  // false: the sink gets no pixels (the benchmark only counts)
    std::function<void()> onShowStarted;
    bool SinkFailed() const { return sinkFailed; }

private:
    uint32_t fps;
    FrameSink sink;
    uint32_t base = 0;
    uint64_t frames = 0;
    bool sinkFailed = false;
    std::vector<uint32_t> rgb;
};

}  // namespace platform
