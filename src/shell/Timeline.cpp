// Timeline: from the host's time, runs the segments that hold the demo time, returns the frame, ends the show.
#include "shell/Timeline.h"

#include "imaging/Image.h"
#include "shell/DemoSettings.h"
#include "shell/Frame.h"
#include "shell/RunControl.h"
#include "shell/Show.h"

namespace {

// The closing text in three steps, with e in milliseconds since closingTextStart: black until
// 1000, a fade-in until 3000, then the plain picture. The fade level is 0 at e = 1000, 127 at e =
// 2000 and 254 at e = 2999, so the Blit at 3000 completes it without a jump.
void ClosingText(Show& show, uint32_t v)
{
    Image& back = show.frameImage;
    if (!show.timeline.endScreenSized) {
        show.timeline.endScreenSized = true;
        back.Resize(DemoSettings::screenWidth, DemoSettings::screenHeight);
    }
    const uint32_t e = v - DemoSettings::closingTextStart;
    if (e < 1000) {
        back.Clear(0x000000);
    } else if (e < 3000) {
        back.Clear(0x000000);
        back.Blend(show.endTextImage, 0, 0,
                   show.ReportLevel("closing", static_cast<int32_t>((e * 255 - 255000) / 2000)));
    } else {
        back.Blit(show.endTextImage, 0, 0);
    }
}

}  // namespace

Frame Timeline(Show& show, uint32_t now)
{
    TimelineState& clock = show.timeline;
    ++show.record.frames;
    if (!clock.clockTaken) {
        clock.clockTaken = true;
        // The first frame thus gets v = startAt. Unsigned wrap-around is harmless: now = 500 with
        // startAt = 2000 still yields v = 2000.
        clock.startTime = now - show.options.startAt;
    }
    const uint32_t v = now - clock.startTime;
    clock.demoTime = v;

    if (v >= show.options.stopAt) {
        show.record.reachedEnd = true;
        ShutDown(show);
        return {};
    }
    uint32_t count = 0;
    const Segment* schedule = ScheduleSegments(count);
    // Rows whose spans overlap all run in one frame, in table order, so reordering rows can change
    // the picture.
    for (uint32_t i = 0; i < count; ++i)
        if (v >= schedule[i].from && v < schedule[i].to) schedule[i].steps(show, v, v - schedule[i].from);

    if (v < DemoSettings::closingTextStart) return {&show.frameImage, 0, 20};
    if (v < DemoSettings::showEnd) {
        ClosingText(show, v);
        return {&show.frameImage, 0, 0};
    }
    show.record.reachedEnd = true;
    ShutDown(show);
    return {};
}
