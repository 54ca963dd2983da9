// Image scaled operations: the whole source stretched to dw x dh, nearest or bilinear sampling.
#include "imaging/Image.h"
#include "imaging/PixelKernels.h"
#include "imaging/Placement.h"

#include <algorithm>

namespace {

// The clipped footprint and the 16.16 walk through the source that fills it.
struct ScaleWalk {
    imaging::Placement area;
    uint64_t stepX = 0, stepY = 0;     // source pixels per destination pixel, 16.16
    uint32_t col0 = 0, row0 = 0;       // source column and row of the first covered pixel
    uint64_t fx0 = 0, fy0 = 0;         // their fractions, 16.16
};

// Starting source position on one axis for `skip` pixels cut off the front of a footprint of
// `size` pixels over a source of `count` pixels: the whole part by integer division, the fraction
// in floating point scaled by 65535 and truncated.
void StartPosition(int64_t count, int64_t skip, int64_t size, uint32_t& whole, uint64_t& fraction)
{
    const uint64_t scaled = static_cast<uint64_t>(count) * static_cast<uint64_t>(skip);
    whole = static_cast<uint32_t>(scaled / static_cast<uint64_t>(size));
    const double exact = static_cast<double>(scaled) / static_cast<double>(size);
    const double f = (exact - whole) * 65535.0;
    fraction = f > 0 ? static_cast<uint64_t>(f) : 0;
}

bool SetUpWalk(const Image& dst, const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, ScaleWalk& w)
{
    if (dw == 0 || dh == 0 || !dst.IsUsable() || !src.IsUsable())
        return false;
    if (!imaging::Place(dst.width, dst.height, x, y, dw, dh, w.area))
        return false;                      // also every negative footprint size
    w.stepX = (static_cast<uint64_t>(src.width) << 16) / static_cast<uint32_t>(dw);
    w.stepY = (static_cast<uint64_t>(src.height) << 16) / static_cast<uint32_t>(dh);
    StartPosition(src.width, w.area.sx, dw, w.col0, w.fx0);
    StartPosition(src.height, w.area.sy, dh, w.row0, w.fy0);
    // The walk stays inside the source by construction (the fraction is scaled by 65535, below
    // the exact position); these checks only guard against a rounding surprise.
    const auto last = [](uint32_t first, uint64_t f, uint64_t step, int32_t n) {
        return first + ((f + step * static_cast<uint64_t>(n - 1)) >> 16);
    };
    while (w.area.columns > 0 && last(w.col0, w.fx0, w.stepX, w.area.columns) >= static_cast<uint64_t>(src.width))
        --w.area.columns;
    while (w.area.rows > 0 && last(w.row0, w.fy0, w.stepY, w.area.rows) >= static_cast<uint64_t>(src.height))
        --w.area.rows;
    return w.area.columns > 0 && w.area.rows > 0;
}

// Nearest sampling: op(d, s) for each covered destination pixel d and its source pixel s.
template <class PixelOp>
void WalkNearest(Image& dst, const Image& src, const ScaleWalk& w, PixelOp op)
{
    uint32_t* d = dst.pixels.get() + dst.rowOffsets[w.area.dy] + w.area.dx;
    const uint32_t* firstRow = src.pixels.get() + src.RowOffset(static_cast<int32_t>(w.row0)) + w.col0;
    uint64_t Y = w.fy0;
    for (int32_t j = 0; j < w.area.rows; ++j, d += dst.width, Y += w.stepY) {
        const uint32_t* s = firstRow + (Y >> 16) * static_cast<uint64_t>(src.width);
        uint64_t X = w.fx0;
        for (int32_t i = 0; i < w.area.columns; ++i, X += w.stepX)
            op(d[i], s[X >> 16]);
    }
}

// Bilinear sample of the four pixels around (u, v) weighted by the 8-bit fractions fx, fy and
// their complements gx, gy: each channel (TL*gy*gx + TR*gy*fx + BL*fy*gx + BR*fy*fx) >> 16. Blue and red ride
// in the two 32-bit halves of one 64-bit word. The alpha byte of the result is 0.
inline uint32_t Bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t fx, uint32_t gx, uint32_t fy,
                         uint32_t gy)
{
    const auto rb = [](uint32_t p) { return (p & 0xFFull) | (static_cast<uint64_t>(p & 0xFF0000u) << 16); };
    const auto g = [](uint32_t p) { return (p >> 8) & 0xFFu; };
    const uint32_t w00 = gy * gx, w01 = gy * fx, w10 = fy * gx, w11 = fy * fx;
    const uint64_t sumRB = rb(tl) * w00 + rb(tr) * w01 + rb(bl) * w10 + rb(br) * w11;
    const uint32_t sumG = g(tl) * w00 + g(tr) * w01 + g(bl) * w10 + g(br) * w11;
    return static_cast<uint32_t>((sumRB >> 16) & 0xFFu) | ((sumG >> 8) & 0xFF00u) |
           (static_cast<uint32_t>(sumRB >> 32) & 0xFF0000u);
}

// Bilinear sampling: op(d, sample, topLeft) for each covered destination pixel.
template <class PixelOp>
void WalkBilinear(Image& dst, const Image& src, const ScaleWalk& w, PixelOp op)
{
    const uint32_t sw = static_cast<uint32_t>(src.width);
    const uint32_t lastCol = sw - 1;
    const uint32_t lastRow = static_cast<uint32_t>(src.height) - 1;
    uint32_t* d = dst.pixels.get() + dst.rowOffsets[w.area.dy] + w.area.dx;
    uint64_t Y = w.fy0;
    for (int32_t j = 0; j < w.area.rows; ++j, d += dst.width, Y += w.stepY) {
        const uint32_t v = w.row0 + static_cast<uint32_t>(Y >> 16);
        const uint32_t fy = (Y >> 8) & 0xFF;
        const uint32_t gy = (65536 - (Y & 0xFFFF)) >> 8;
        const uint32_t* top = src.pixels.get() + static_cast<size_t>(v) * sw;
        const uint32_t* bottom = src.pixels.get() + static_cast<size_t>(std::min(v + 1, lastRow)) * sw;
        uint64_t X = w.fx0;
        for (int32_t i = 0; i < w.area.columns; ++i, X += w.stepX) {
            const uint32_t u = w.col0 + static_cast<uint32_t>(X >> 16);
            const uint32_t u1 = std::min(u + 1, lastCol);
            const uint32_t fx = (X >> 8) & 0xFF;
            const uint32_t gx = (65536 - (X & 0xFFFF)) >> 8;
            op(d[i], Bilinear(top[u], top[u1], bottom[u], bottom[u1], fx, gx, fy, gy), top[u]);
        }
    }
}

bool SameSize(const Image& src, int32_t dw, int32_t dh) { return dw == src.width && dh == src.height; }

}  // namespace

void Image::CopyScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y)
{
    if (SameSize(src, dw, dh))
        return Copy(src, x, y);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w))
        WalkNearest(*this, src, w, [](uint32_t& d, uint32_t s) { d = s; });
}

void Image::BlitKeyedScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t key)
{
    if (SameSize(src, dw, dh))
        return BlitKeyed(src, x, y, key);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w))
        WalkNearest(*this, src, w, [key](uint32_t& d, uint32_t s) {
            if (!imaging::MatchesKey(s, key))
                d = s;
        });
}

void Image::BlendScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level)
{
    if (SameSize(src, dw, dh))
        return Blend(src, x, y, level);
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    ScaleWalk w;
    if (L == 0 || !SetUpWalk(*this, src, dw, dh, x, y, w))
        return;
    if (src.hasAlpha) {
        const uint32_t bias = 256 - L;
        WalkNearest(*this, src, w, [bias](uint32_t& d, uint32_t s) { d = imaging::Lerp(d, s, imaging::AlphaWeight(s, bias)); });
    } else {
        WalkNearest(*this, src, w, [L](uint32_t& d, uint32_t s) { d = imaging::Lerp(d, s, L); });
    }
}

void Image::BlendHalfScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y)
{
    if (SameSize(src, dw, dh))
        return BlendHalf(src, x, y);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w))
        WalkNearest(*this, src, w, [](uint32_t& d, uint32_t s) { d = imaging::Half(d, s); });
}

void Image::CopyScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y)
{
    if (SameSize(src, dw, dh))
        return Copy(src, x, y);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w))
        WalkBilinear(*this, src, w, [](uint32_t& d, uint32_t sample, uint32_t) {
            d = (d & imaging::kAlphaMask) | sample;
        });
}

void Image::BlitKeyedScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t key)
{
    if (SameSize(src, dw, dh))
        return BlitKeyed(src, x, y, key);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w))
        WalkBilinear(*this, src, w, [key](uint32_t& d, uint32_t sample, uint32_t topLeft) {
            if (!imaging::MatchesKey(topLeft, key))
                d = (d & imaging::kAlphaMask) | sample;
        });
}

void Image::BlendScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level)
{
    if (SameSize(src, dw, dh))
        return Blend(src, x, y, level);
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    ScaleWalk w;
    if (L != 0 && SetUpWalk(*this, src, dw, dh, x, y, w))
        WalkBilinear(*this, src, w, [L](uint32_t& d, uint32_t sample, uint32_t) { d = imaging::Lerp(d, sample, L); });
}
