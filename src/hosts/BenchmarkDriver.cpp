// BenchmarkDriver: the capture backend without pixels; wall time per frame, summed per segment of the schedule.
#include "hosts/BenchmarkDriver.h"

#include "hosts/DesktopHost.h"
#include "platform/CaptureBackend.h"
#include "platform/Platform.h"
#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "shell/Timeline.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Bucket {
    uint64_t frames = 0;
    double seconds = 0;
};

}  // namespace

int RunBenchmark(Show& show, const CommandLine& line)
{
    const uint32_t fps = line.fps ? line.fps : 60;
    uint32_t segmentCount = 0;
    const Segment* segments = ScheduleSegments(segmentCount);
    std::map<int, Bucket> buckets;  // segment number; -1 no segment, -2 closing text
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
    show.options.audioEnabled = false;
    show.options.startAt = line.start;
    RunDemo(show, 0, 0);
    FinishRun(show);
    if (ExitStatus(show) != 0) return ExitStatus(show);

    std::printf("start-up: %.3f s (the final pause not counted)\n", startUpSeconds);
    std::printf("%-14s %-17s %8s %12s\n", "segment", "demo time (ms)", "frames", "frames/s");
    uint64_t frames = 0;
    double seconds = 0;
    std::vector<std::pair<int, Bucket>> rows;  // segments in table order, then the rest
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
