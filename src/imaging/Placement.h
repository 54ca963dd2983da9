// Placement: where a w x h footprint put at (x, y) lands inside a W x H destination.
#pragma once

#include <algorithm>
#include <cstdint>

namespace imaging {

// The clipped part of a footprint: `columns` x `rows` destination pixels from (dx, dy), matching
// footprint pixels from (sx, sy). Computed in 64 bits so that no position or size can overflow.
struct Placement {
    int32_t dx = 0, dy = 0;         // first destination column and row
    int64_t sx = 0, sy = 0;         // first footprint column and row (how much is cut off)
    int32_t columns = 0, rows = 0;  // run length and row count, both positive when placed
};

// Clips a footprint of w x h at (x, y) against W x H. Nothing is drawn when x + w < 0 or x > W,
// or when the run or the row count is zero or less; the function then returns false.
inline bool Place(int32_t W, int32_t H, int64_t x, int64_t y, int64_t w, int64_t h, Placement& p)
{
    if (x + w < 0 || x > W) return false;
    const int64_t dx = std::max<int64_t>(x, 0);
    const int64_t dy = std::max<int64_t>(y, 0);
    const int64_t columns = std::min<int64_t>(x + w, W) - dx;
    const int64_t rows = std::min<int64_t>(y + h, H) - dy;
    if (columns <= 0 || rows <= 0) return false;
    p.dx = static_cast<int32_t>(dx);
    p.dy = static_cast<int32_t>(dy);
    p.sx = std::max<int64_t>(-x, 0);
    p.sy = std::max<int64_t>(-y, 0);
    p.columns = static_cast<int32_t>(columns);
    p.rows = static_cast<int32_t>(rows);
    return true;
}

// The span [first, end) of destination positions covered by a footprint [pos - margin,
// pos + size + margin) on an axis of `limit` positions; false when it is empty.
inline bool Widen(int32_t limit, int64_t pos, int64_t size, int64_t margin, int32_t& first, int32_t& end)
{
    const int64_t a = std::max<int64_t>(pos - margin, 0);
    const int64_t b = std::min<int64_t>(pos + size + margin, limit);
    if (b <= a) return false;
    first = static_cast<int32_t>(a);
    end = static_cast<int32_t>(b);
    return true;
}

}  // namespace imaging
