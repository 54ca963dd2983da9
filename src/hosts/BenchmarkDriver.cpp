// BenchmarkDriver: the capture backend without pixels; start-up timed phase by phase, every frame timed and
// summed per segment of the schedule, each by this thread's CPU time beside the wall clock.
#include "hosts/BenchmarkDriver.h"

#include "hosts/ExitStatus.h"
#include "hosts/StartUpTimes.h"
#include "platform/CaptureBackend.h"
#include "platform/Platform.h"
#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "shell/Timeline.h"

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One row's running totals: the sink adds each frame and the time since the frame before it, and
// the table divides the two.
struct Bucket {
    uint64_t frames = 0;
    Span time;
};

// A row whose clock never advanced, or a run that drew no frame, yields 0.0 instead of a division
// by zero.
double PerSecond(uint64_t frames, double seconds)
{
    return seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
}

}  // namespace

int RunBenchmark(const ArchiveSearch& search, const CommandLine& line)
{
    const auto owned = std::make_unique<Show>();  // the host's own, for this one run
    Show& show = *owned;
    show.archiveSearch = search;
    const uint32_t fps = line.fps ? line.fps : 60;
    uint32_t segmentCount = 0;
    const Segment* segments = ScheduleSegments(segmentCount);
    std::map<int, Bucket> buckets;  // segment number; -1 no segment, -2 closing text
    // Only a first value: onShowStarted sets it again, so that start-up is not charged to the
    // first frame's row.
    Moment last = Moment::Now();
    // Holds the locals above by reference, so it may be called only while this function runs. The
    // pixels and size go unused; the frame's arrival is what counts.
    auto sink = [&](const std::vector<uint32_t>&, int32_t, int32_t, uint64_t index) {
        const Moment now = Moment::Now();
        // The frame's demo time in ms, worked out from its index so that rounding never
        // accumulates: start 10000, index 90 at 60 fps gives 10000 + 1500 = 11500.
        const uint32_t v = line.start + static_cast<uint32_t>(index * 1000 / fps);
        // The closing text takes precedence: with key -2 the loop below does not run. Otherwise
        // the first segment with from <= v < to wins, so a frame exactly at `to` falls to a later
        // one.
        int key = v >= DemoSettings::closingTextStart ? -2 : -1;
        for (uint32_t i = 0; i < segmentCount && key == -1; ++i)
            if (v >= segments[i].from && v < segments[i].to) key = static_cast<int>(i);
        Bucket& b = buckets[key];
        ++b.frames;
        // The end of this stretch is also the start of the next, so no time between two frames is
        // lost or counted twice.
        b.time.Add(last, now);
        last = now;
        return true;
    };
    auto backend = std::make_unique<platform::CaptureBackend>(fps, sink);
    backend->convertFrames = false;
    // Must be set before the move below, which leaves `backend` empty.
    backend->onShowStarted = [&] { last = Moment::Now(); };
    platform::UseBackend(std::move(backend));
    show.options.audioEnabled = false;
    show.options.startAt = line.start;
    show.options.stopAt = line.stop;

    // The desktop's loop over the capture backend's clock; the final pause (virtual time) is not timed.
    StartUpTimes times;
    show.startUpWatcher = &times;
    RunDemo(show, 0, 0);
    show.startUpWatcher = nullptr;
    FinishRun(show);
    // A failed run prints no table, as its figures would cover only part of the show.
    if (ExitStatus(show) != 0) return ExitStatus(show);

    const Span startUp = times.Total();
    std::printf("start-up: %.1f ms CPU, %.1f ms wall, %.1f ms CPU of all threads (the final pause not counted)\n",
                startUp.cpu * 1e3, startUp.wall * 1e3, startUp.processCpu * 1e3);
    times.PrintPhases(stdout);
    std::printf("\n%-14s %-17s %8s %14s %14s\n", "segment", "demo time (ms)", "frames", "frames/s CPU",
                "frames/s wall");
    uint64_t frames = 0;
    Span all;
    std::vector<std::pair<int, Bucket>> rows;  // segments in table order, then the rest
    for (const auto& row : buckets)
        if (row.first >= 0) rows.push_back(row);
    // The map sorts -2 and -1 ahead of the segments, hence the separate pass. The count test keeps
    // operator[] from adding an empty row.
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
        std::printf("%-14s %-17s %8llu %14.1f %14.1f\n", name, window, static_cast<unsigned long long>(b.frames),
                    PerSecond(b.frames, b.time.cpu), PerSecond(b.frames, b.time.wall));
        // The last row divides the summed frames by the summed seconds. It is not the mean of the
        // rates above: 100 frames in 1 s and 100 in 4 s give 40, not 62.5.
        frames += b.frames;
        all.cpu += b.time.cpu;
        all.wall += b.time.wall;
    }
    std::printf("%-14s %-17s %8llu %14.1f %14.1f\n", "all", "", static_cast<unsigned long long>(frames),
                PerSecond(frames, all.cpu), PerSecond(frames, all.wall));
    return 0;
}
