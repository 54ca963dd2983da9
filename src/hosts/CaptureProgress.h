// CaptureProgress: how far a capture is, on the error output, while it runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// On a terminal a bar redrawn a few times a second with the frames done, frames a second and the time left;
// otherwise one plain line at every new tenth, so that logs show it. It reaches 100 % only when the output is
// complete.
class CaptureProgress {
public:
    // To the error output, as a bar when that is a terminal.
    explicit CaptureProgress(uint64_t frames);
    // To `out`, as a bar when `terminal`.
    CaptureProgress(uint64_t frames, std::FILE* out, bool terminal);

    // `done` frames are through; the last one counts once the output is complete.
    void Update(uint64_t done) { Show(std::min(done, total - 1), false); }

    // Every frame is through and the output is complete; the bar's line is ended.
    void Complete() { Show(total, true); }

    // The run stopped: the bar's line is ended.
    void Close()
    {
        if (terminal && drawn) std::fputc('\n', out);
        drawn = false;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Show(uint64_t done, bool complete);
    std::string Speed(uint64_t done, Clock::time_point now, bool complete) const;

    uint64_t total;
    std::FILE* out;
    bool terminal;
    Clock::time_point began, lastDraw;
    bool drawn = false;
    int shownTenth = 0;
};
