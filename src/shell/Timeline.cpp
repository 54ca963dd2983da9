// Timeline: reads the clock once, runs every segment whose window holds the demo time, presents, and ends the show.
#include "shell/Timeline.h"

#include "display/Screen.h"
#include "imaging/Image.h"
#include "platform/Platform.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/StartupFiles.h"

namespace {

bool clockTaken = false;       // a flag of its own: a clock may read 0 at the first frame
uint32_t startTime = 0;
uint32_t demoTime = 0;
bool endScreenSized = false;

void ClosingText(uint32_t v) {
    if (!endScreenSized) {
        endScreenSized = true;
        FrameImage.Resize(DemoSettings::screenWidth, DemoSettings::screenHeight);
    }
    const uint32_t e = v - DemoSettings::closingTextStart;
    if (e < 1000) {
        FrameImage.Clear(0x000000);
    } else if (e < 3000) {
        FrameImage.Clear(0x000000);
        FrameImage.Blend(EndTextImage, 0, 0, static_cast<int32_t>((e * 255 - 255000) / 2000));
    } else {
        FrameImage.Blit(EndTextImage, 0, 0);
    }
}

}  // namespace

void Timeline() {
    ++ShowRecord.frames;
    if (!clockTaken) {
        clockTaken = true;
        startTime = platform::GetTime() - ShowOptions.startAt;
    }
    const uint32_t v = platform::GetTime() - startTime;
    demoTime = v;

    if (v >= ShowOptions.stopAt) {
        ShutDown();
        return;
    }
    uint32_t count = 0;
    const Segment* schedule = ScheduleSegments(count);
    for (uint32_t i = 0; i < count; ++i)
        if (v >= schedule[i].from && v < schedule[i].to) schedule[i].steps(v, v - schedule[i].from);

    if (v < DemoSettings::closingTextStart) {
        CurrentScreen->Present(FrameImage, 0, 20);
    } else if (v < DemoSettings::showEnd) {
        ClosingText(v);
        CurrentScreen->Present(FrameImage, 0, 0);
    } else {
        ShutDown();
    }
}

uint32_t LastDemoTime() { return demoTime; }

void ResetTimeline() {
    clockTaken = false;
    startTime = 0;
    demoTime = 0;
    endScreenSized = false;
    ResetSchedule();
}
