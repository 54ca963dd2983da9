// FrameScaling: row by row, each source row widened once and copied for the block's other rows.
#include "hosts/FrameScaling.h"

#include <algorithm>
#include <cstddef>

// Enlarges a frame by repeating pixels into a buffer the caller keeps, so one buffer can serve
// frame after frame; at scale 1 the source frame passes through and the buffer stays untouched.
void ScaleFrame(const std::vector<uint32_t>& rgb, int32_t width, int32_t height, int scale, std::vector<uint32_t>& out)
{
    const size_t outWidth = static_cast<size_t>(width) * scale;
    out.resize(outWidth * height * scale);
    uint32_t* d = out.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* s = rgb.data() + static_cast<size_t>(y) * width;
        uint32_t* row = d;
        for (int32_t x = 0; x < width; ++x, d += scale) std::fill(d, d + scale, s[x]);
        // d already stands one row past `row`, so scale - 1 copies finish the block: at scale 3,
        // two.
        for (int i = 1; i < scale; ++i, d += outWidth) std::copy(row, row + outWidth, d);
    }
}

const std::vector<uint32_t>& ScaledFrame(const std::vector<uint32_t>& rgb, int32_t& width, int32_t& height, int scale,
                                         std::vector<uint32_t>& scaled)
{
    if (scale == 1) return rgb;
    ScaleFrame(rgb, width, height, scale, scaled);
    width *= scale;
    height *= scale;
    return scaled;
}
