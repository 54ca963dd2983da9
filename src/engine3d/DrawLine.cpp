// DrawLine: the two-pixel antialiased line and the triangle outline built from it.
#include "engine3d/DrawLine.h"

#include <algorithm>

#include "imaging/Image.h"

namespace {

void Plot(Image& target, int64_t x, int64_t y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
    target.pixels[target.rowOffsets[y] + x] = colour;
}

// n / d for one divisor d >= 1 and any n with n d < 2^64: the high half of n times ceil(2^64 / d),
// whose excess over 2^64 / d adds less than n / 2^64 < 1 / d and so never reaches the next quotient.
class ExactDivider {
public:
    explicit ExactDivider(uint64_t divisor) : d(divisor), magic(divisor > 1 ? UINT64_MAX / divisor + 1 : 0) { }
    uint64_t operator()(uint64_t n) const
    {
        return d > 1 ? static_cast<uint64_t>((static_cast<unsigned __int128>(n) * magic) >> 64) : n;
    }

private:
    uint64_t d, magic;
};

// The colour scaled by |e| / span for spans 1 ... 2^16 - 1: c |e| / span = (c |e| ceil(2^40 / span)) >> 40,
// exact because c |e| span < 2^24 2^16: the reciprocal's excess adds less than 1 / span. |e| times the
// reciprocal serves all three channels.
class ShortColourShare {
public:
    static constexpr int64_t kLongest = (int64_t{1} << 16) - 1;
    ShortColourShare(uint32_t colour, int64_t span)
        : r((colour >> 16) & 0xFF), g((colour >> 8) & 0xFF), b(colour & 0xFF),
          reciprocal(span > 0 && span <= kLongest
                         ? ((uint64_t{1} << 40) + static_cast<uint64_t>(span) - 1) / static_cast<uint64_t>(span)
                         : 0)
    { }
    bool Covers() const { return reciprocal != 0; }  // the span lies in 1 ... kLongest
    uint32_t operator()(int64_t e) const
    {
        const uint64_t scaled = static_cast<uint64_t>(e < 0 ? -e : e) * reciprocal;  // below 2^41
        return static_cast<uint32_t>((r * scaled) >> 40 << 16 | (g * scaled) >> 40 << 8 | (b * scaled) >> 40);
    }

private:
    uint64_t r, g, b, reciprocal;
};

// The colour scaled by |e| / span, channel by channel, truncated; alpha byte 0.
class ColourShare {
public:
    ColourShare(uint32_t colour, int64_t span)
        : r((colour >> 16) & 0xFF), g((colour >> 8) & 0xFF), b(colour & 0xFF), span(span),
          divide(static_cast<uint64_t>(span)), shortShare(colour, span)
    { }
    uint32_t operator()(int64_t e) const
    {
        const int64_t m = e < 0 ? -e : e;  // |e| <= span
        if (shortShare.Covers()) return shortShare(e);
        if (span <= 0xFFFFFF) {  // 255 |e| span < 2^64: the divider's quotients are exact
            const uint64_t u = static_cast<uint64_t>(m);
            return static_cast<uint32_t>(divide(r * u) << 16 | divide(g * u) << 8 | divide(b * u));
        }
        const auto plain = [&](uint64_t c) { return c * static_cast<uint64_t>(m) / static_cast<uint64_t>(span); };
        return static_cast<uint32_t>(plain(r) << 16 | plain(g) << 8 | plain(b));
    }

private:
    uint64_t r, g, b;
    int64_t span;
    ExactDivider divide;
    ShortColourShare shortShare;
};

// The state of a walk before its first step that can draw: `steps` steps remain, from major
// position a and minor position b with error e (none when steps is 0).
struct WalkStart {
    int64_t steps = 0, a = 0, b = 0, e = 0;
};

// Steps i = 1 .. da - 1 along the major axis a (a = a0 + i * sa), moving the minor axis b by sb
// whenever the error 2e passes da. Only the steps whose a lies in [0, limit) can draw anything,
// so the walk starts at the first of them with the state the earlier steps would have left:
// after n steps the minor axis has moved k = max(0, ceil((2 n db - da) / (2 da))) times (the
// least k that keeps 2e <= da) and e = n db - k da.
WalkStart StartWalk(int64_t a0, int64_t b0, int64_t da, int64_t db, int64_t sa, int64_t sb, int64_t limit)
{
    int64_t first = 1, last = da - 1;
    if (sa > 0) {
        first = std::max(first, -a0);
        last = std::min(last, limit - 1 - a0);
    } else {
        first = std::max(first, a0 - (limit - 1));
        last = std::min(last, a0);
    }
    WalkStart start;
    if (first > last) return start;
    const __int128 n = first - 1;
    const __int128 over = 2 * n * db - da;
    const __int128 k = over > 0 ? (over + 2 * da - 1) / (2 * da) : 0;
    start.steps = last - first + 1;
    start.e = static_cast<int64_t>(n * db - k * da);
    start.a = a0 + static_cast<int64_t>(n) * sa;
    start.b = b0 + static_cast<int64_t>(k) * sb;
    return start;
}

// The steps of a walk from position `at` with error e: each moves the position by `major`, and by
// `minor` as well whenever the error 2e passes da; plot(position, e) follows each step.
template <typename Position, typename Move, typename Plot>
void Steps(Position at, int64_t e, int64_t steps, int64_t da, int64_t db, Move major, Move minor, Plot plot)
{
    for (int64_t i = 0; i < steps; ++i) {
        at += major;
        e += db;
        if (2 * e > da) {
            at += minor;
            e -= da;
        }
        plot(at, e);
    }
}

// A position on both axes, stepped as one.
struct AxisPair {
    int64_t a, b;
    AxisPair& operator+=(const AxisPair& move)
    {
        a += move.a;
        b += move.b;
        return *this;
    }
};

// The walk, calling plot(a, b, companion b, e) at each step.
template <typename PlotPair>
void Walk(int64_t a0, int64_t b0, int64_t da, int64_t db, int64_t sa, int64_t sb, int64_t limit, PlotPair plot)
{
    const WalkStart start = StartWalk(a0, b0, da, db, sa, sb, limit);
    Steps(AxisPair{start.a, start.b}, start.e, start.steps, da, db, AxisPair{sa, 0}, AxisPair{0, sb},
          [&](const AxisPair& p, int64_t e) { plot(p.a, p.b, e > 0 ? p.b + sb : p.b - sb, e); });
}

// The walk on an image where every pixel it reaches and every companion lies inside: `at` is the
// pixel of the start's position, and a step of the major or the minor axis moves it by `major` or
// `minor` words.
void UncheckedWalk(uint32_t* at, const WalkStart& start, int64_t da, int64_t db, int64_t major, int64_t minor,
                   uint32_t rgb, const ShortColourShare share)
{
    Steps(at, start.e, start.steps, da, db, major, minor, [=](uint32_t* p, int64_t e) {
        const uint32_t companion = share(e);
        *p = rgb - companion;  // never borrows
        p[e > 0 ? minor : -minor] = companion;
    });
}

}  // namespace

void DrawLine(Image& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    if (!target.IsUsable()) return;
    Plot(target, x0, y0, colour);
    const int64_t dx = x1 > x0 ? int64_t(x1) - x0 : int64_t(x0) - x1;
    const int64_t dy = y1 > y0 ? int64_t(y1) - y0 : int64_t(y0) - y1;
    const int64_t sx = x1 > x0 ? 1 : -1;
    const int64_t sy = y1 > y0 ? 1 : -1;
    const uint32_t rgb = colour & 0x00FFFFFF;
    // The walk keeps the major axis inside the image: only the minor one is checked.
    uint32_t* pixels = target.pixels.get();
    const int32_t* rowOffsets = target.rowOffsets.get();
    const auto height = static_cast<uint64_t>(target.height), width = static_cast<uint64_t>(target.width);
    // When the minor axis, one pixel either side included, stays inside the image, no pixel needs
    // a check: rows and columns are reached by steps from the image's rows of y * width words.
    const int64_t width64 = target.width;
    // That holds for spans up to 2^16 - 1 alone: the image's own lines.
    if (dx >= dy && dx <= ShortColourShare::kLongest && std::min(y0, y1) >= 1 && std::max(y0, y1) + 1 < target.height) {
        const WalkStart start = StartWalk(x0, y0, dx, dy, sx, sy, target.width);
        UncheckedWalk(pixels + start.b * width64 + start.a, start, dx, dy, sx, sy * width64, rgb,
                      ShortColourShare(rgb, dx));
        return;
    }
    if (dx < dy && dy <= ShortColourShare::kLongest && std::min(x0, x1) >= 1 && std::max(x0, x1) + 1 < target.width) {
        const WalkStart start = StartWalk(y0, x0, dy, dx, sy, sx, target.height);
        UncheckedWalk(pixels + start.a * width64 + start.b, start, dy, dx, sy * width64, sx, rgb,
                      ShortColourShare(rgb, dy));
        return;
    }
    if (dx >= dy) {  // x is the major axis
        const ColourShare share(rgb, dx);
        Walk(x0, y0, dx, dy, sx, sy, target.width, [&](int64_t x, int64_t y, int64_t yc, int64_t e) {
            const uint32_t companion = share(e);
            if (static_cast<uint64_t>(y) < height) pixels[rowOffsets[y] + x] = rgb - companion;  // never borrows
            if (static_cast<uint64_t>(yc) < height) pixels[rowOffsets[yc] + x] = companion;
        });
    } else {  // y is the major axis
        const ColourShare share(rgb, dy);
        Walk(y0, x0, dy, dx, sy, sx, target.height, [&](int64_t y, int64_t x, int64_t xc, int64_t e) {
            const uint32_t companion = share(e);
            if (static_cast<uint64_t>(x) < width) pixels[rowOffsets[y] + x] = rgb - companion;
            if (static_cast<uint64_t>(xc) < width) pixels[rowOffsets[y] + xc] = companion;
        });
    }
}

void DrawWireTriangle(Image& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint32_t colour)
{
    DrawLine(target, x0, y0, x1, y1, colour);
    DrawLine(target, x1, y1, x2, y2, colour);
    DrawLine(target, x2, y2, x0, y0, colour);
}
