// Timeline: one frame of the show — the demo clock, the schedule, the presentation and the end.
#pragma once

#include <cstdint>

class Show;
struct Frame;

// One row of the schedule: while from <= v < to, `steps` runs with the demo time v and e = v - from.
struct Segment {
    uint32_t from;
    uint32_t to;
    void (*steps)(Show& show, uint32_t v, uint32_t e);
};

// The schedule in table order; `count` receives the number of rows.
const Segment* ScheduleSegments(uint32_t& count);

// One frame at the host's clock `now` while the Screen exists: what to present, or none once the show ended.
Frame Timeline(Show& show, uint32_t now);
