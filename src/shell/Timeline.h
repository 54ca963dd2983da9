// Timeline: the per-frame call of the frame loop — the demo clock, the schedule, the presentation and the end.
#pragma once

#include <cstdint>

// One row of the schedule: while from <= v < to, `steps` runs with the demo time v and e = v - from.
struct Segment {
    uint32_t from;
    uint32_t to;
    void (*steps)(uint32_t v, uint32_t e);
};

// The schedule in table order; `count` receives the number of rows.
const Segment* ScheduleSegments(uint32_t& count);

void Timeline();

// The schedule's one-shot releases back to their state at program start.
void ResetSchedule();

// The demo time of the last Timeline call.
uint32_t LastDemoTime();

// Back to the state at program start: clock not taken, FrameImage not yet sized for the closing text.
void ResetTimeline();
