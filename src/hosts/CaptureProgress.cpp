// CaptureProgress: the bar on a terminal, a line a tenth elsewhere.
#include "hosts/CaptureProgress.h"

#include "platform/Process.h"

#include <algorithm>

CaptureProgress::CaptureProgress(uint64_t frames) : CaptureProgress(frames, stderr, platform::ErrorOutputIsTerminal())
{ }

// At least one frame in `total`, since the counts are divided by it. The clock starts here, so
// anything the caller does before the first frame, such as writing the soundtrack, lowers the
// reported speed.
CaptureProgress::CaptureProgress(uint64_t frames, std::FILE* stream, bool terminal)
    : total(frames ? frames : 1), out(stream), terminal(terminal), began(Clock::now())
{ }

void CaptureProgress::Show(uint64_t done, bool complete)
{
    const Clock::time_point now = Clock::now();
    if (terminal) {
        // At most five redraws a second, but the first and the completing one are always drawn.
        if (drawn && !complete && now - lastDraw < std::chrono::milliseconds(200)) return;
        lastDraw = now;
        drawn = true;
        char bar[31];
        // Rounded down: 50 of 200 frames fill 7 of the 30 places.
        const uint64_t filled = done * 30 / total;
        for (uint64_t i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
        bar[30] = '\0';
        // The carriage return redraws over the same line, and the trailing spaces cover the end of
        // a longer earlier text.
        std::fprintf(out, "\r[%s] %3d%%  %llu/%llu frames  %s   ", bar, static_cast<int>(done * 100 / total),
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                     Speed(done, now, complete).c_str());
        if (complete) Close();
    } else {
        // Every tenth once and in order, even when the count leaps past several (an encoder reports its
        // frames in bursts): a tenth passed over is reported with the first count that reached it.
        const int tenth = static_cast<int>(done * 10 / total);
        if (tenth <= shownTenth) return;
        while (shownTenth < tenth) {
            ++shownTenth;
            // The smallest count that reaches the tenth, rounded up: with 25 frames, a leap from
            // 20% to 13 done reports 8, 10 and then 13 itself.
            const uint64_t at = shownTenth == tenth ? done : (shownTenth * total + 9) / 10;
            std::fprintf(out, "velum: %d%%, %llu of %llu frames, %s\n", shownTenth * 10,
                         static_cast<unsigned long long>(at), static_cast<unsigned long long>(total),
                         Speed(at, now, complete && shownTenth == tenth).c_str());
        }
    }
    std::fflush(out);
}

std::string CaptureProgress::Speed(uint64_t done, Clock::time_point now, bool complete) const
{
    const double seconds = std::chrono::duration<double>(now - began).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    char text[64];
    if (complete) {
        std::snprintf(text, sizeof text, "%.1f frames/s, done in %.1f s", rate, seconds);
    } else if (done + 1 >= total) {
        return "finishing the file";
    } else if (rate <= 0) {
        return "starting";
    } else {
        // Based on the average since the start: 400 of 1000 frames in 20 s is 20 a second, so 600
        // more take 30 s, shown as 0:30. The branch above has ruled out a zero rate.
        const uint64_t left = static_cast<uint64_t>((total - done) / rate + 0.5);
        std::snprintf(text, sizeof text, "%.1f frames/s, %llu:%02llu left", rate,
                      static_cast<unsigned long long>(left / 60), static_cast<unsigned long long>(left % 60));
    }
    return text;
}
