// Frame: what passes between a host and the show at each frame.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <vector>

class Image;

// What a host hands the show for one frame: its clock, and what happened since the frame before, in order.
struct FrameInput {
    uint32_t now = 0;  // the host's clock in milliseconds (the show's demo time follows it)
    std::vector<platform::Message> events;
    bool interrupted = false;  // the process was asked to end
};

// What the show hands back: the picture to present at (x, y), or none when the show is over.
struct Frame {
    const Image* image = nullptr;
    uint32_t x = 0, y = 0;
    bool Ended() const { return image == nullptr; }
};
