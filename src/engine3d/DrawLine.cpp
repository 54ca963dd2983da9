// DrawLine: the two-pixel antialiased line and the triangle outline built from it.
#include "engine3d/DrawLine.h"

#include "imaging/Image.h"

namespace {

void Plot(Image& target, int64_t x, int64_t y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= target.width || y >= target.height)
        return;
    target.pixels[target.rowOffsets[y] + x] = colour;
}

// The colour scaled by |e| / span, channel by channel, truncated; alpha byte 0.
uint32_t Share(uint32_t colour, int64_t e, int64_t span)
{
    const int64_t m = e < 0 ? -e : e;
    const int64_t r = ((colour >> 16) & 0xFF) * m / span;
    const int64_t g = ((colour >> 8) & 0xFF) * m / span;
    const int64_t b = (colour & 0xFF) * m / span;
    return uint32_t(r << 16 | g << 8 | b);
}

}  // namespace

void DrawLine(Image& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    if (!target.IsUsable())
        return;
    Plot(target, x0, y0, colour);
    const int64_t dx = x1 > x0 ? int64_t(x1) - x0 : int64_t(x0) - x1;
    const int64_t dy = y1 > y0 ? int64_t(y1) - y0 : int64_t(y0) - y1;
    const int64_t sx = x1 > x0 ? 1 : -1;
    const int64_t sy = y1 > y0 ? 1 : -1;
    const uint32_t rgb = colour & 0x00FFFFFF;
    int64_t x = x0, y = y0, e = 0;
    if (dx >= dy) {                             // x is the major axis
        for (int64_t i = 1; i < dx; ++i) {
            x += sx;
            if ((sx > 0 && x >= target.width) || (sx < 0 && x < 0))
                break;                          // every later step lies outside too
            e += dy;
            if (2 * e > dx) {
                y += sy;
                e -= dx;
            }
            const uint32_t companion = Share(rgb, e, dx);
            Plot(target, x, y, rgb - companion);         // per channel: c - m_c never borrows
            Plot(target, x, e > 0 ? y + sy : y - sy, companion);
        }
    } else {                                    // y is the major axis
        for (int64_t i = 1; i < dy; ++i) {
            y += sy;
            if ((sy > 0 && y >= target.height) || (sy < 0 && y < 0))
                break;
            e += dx;
            if (2 * e > dy) {
                x += sx;
                e -= dy;
            }
            const uint32_t companion = Share(rgb, e, dy);
            Plot(target, x, y, rgb - companion);
            Plot(target, e > 0 ? x + sx : x - sx, y, companion);
        }
    }
}

void DrawWireTriangle(Image& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint32_t colour)
{
    DrawLine(target, x0, y0, x1, y1, colour);
    DrawLine(target, x1, y1, x2, y2, colour);
    DrawLine(target, x2, y2, x0, y0, colour);
}
