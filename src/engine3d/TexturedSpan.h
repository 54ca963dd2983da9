// TexturedSpan: one row of a textured triangle, depth-tested pixel by pixel, in a plain and a fast form.
// Inline, so that the fill's row loop keeps the span in registers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "imaging/Sse2.h"
#include "numeric/Bits.h"

#if VELUM_SSE2  // VELUM_NO_SIMD builds the plain loops only
#define VELUM_SPAN_SSE2 1
#endif

namespace engine3d {

// count pixels from out[0] and depth[0]: pixel i has 1/z w_i (w_0 = w, w_i+1 = w_i + dw in single
// precision) and texel position (u + i du, v + i dv) in 16.16, wrapping as 32-bit words. Where
// w_i > depth[i] and V > 0 the pixel becomes the texel in row V >> 16 and column U >> 16 (clamped
// into the texture) and depth[i] = w_i.
struct TexturedSpan {
    uint32_t* out;
    float* depth;
    int32_t count;
    int32_t room;  // pixels from out[0] to the end of the row (>= count)
    float w, dw;
    uint32_t u, du, v, dv;
    const uint32_t* texels;
    uint32_t texWidth, texHeight;
};

// trunc(value * 65536) as 16.16 fixed point, saturated (NaN gives 0).
inline int32_t ToFixed(float value)
{
    const float f = value * 65536.0f;
    if (!(f == f)) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// What every span of one triangle shares, worked out once for all its rows: the limits of texel
// positions inside the texture and, for SSE2, the steps of four neighbouring pixels.
struct SpanShared {
    uint64_t uTop;  // the largest U inside the texture
    uint64_t vTop;  // the largest V - 1 inside the texture (V = 0 is not drawn)
#if VELUM_SPAN_SSE2
    __m128i uRamp, vRamp;  // 0, d, 2d, 3d (wrapping)
    __m128i u4, v4;        // 4d
    __m128i width;         // per 32-bit lane: the texture's width in the low half, 1 in the high half
    bool lanes;            // width and height below 2^15: a texel's index is one 16-bit multiply-add
#endif
};

// The shared values of spans with this span's steps and texture.
inline SpanShared ShareOf(const TexturedSpan& span);

// Every function below draws the same pixels. DrawSpanPlain is the formula one pixel after the
// other, every w by one addition: the reference for the others. DrawSpanScalar and DrawSpanSse
// read texels without clamps and without a branch on the depth test wherever a whole stretch lies
// inside the texture; on long spans they take w in runs of equal steps (DepthRun) instead of one
// addition after the other. DrawSpan uses SSE2 where it is built, else the scalar form.
// The forms taking a SpanShared need ShareOf(span) or the same values.
inline void DrawSpanPlain(const TexturedSpan& span);
inline void DrawSpanScalar(const TexturedSpan& span);
inline void DrawSpanScalar(const TexturedSpan& span, const SpanShared& shared);
#if VELUM_SPAN_SSE2
inline void DrawSpanSse(const TexturedSpan& span);
inline void DrawSpanSse(const TexturedSpan& span, const SpanShared& shared);
#endif
inline void DrawSpan(const TexturedSpan& span);
inline void DrawSpan(const TexturedSpan& span, const SpanShared& shared);

// Bit patterns of the single-precision sums w, w + dw, (w + dw) + dw, ...: while they stay inside
// the binade of w (one exponent), every addition moves by the same whole number of units in the
// last place, so value k is the pattern of w plus k * step. Returns how many values from w on
// (1 ... limit) follow that rule; the value after them needs a real addition.
inline int32_t DepthRun(float w, float dw, int32_t limit, int32_t& step);

namespace span {

using numeric::BitsOf;
using numeric::FloatOfBits;

#if VELUM_SPAN_SSE2
inline __m128i Ramp(uint32_t start, uint32_t step)
{
    return _mm_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                          static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step));
}
#endif

}  // namespace span

inline SpanShared ShareOf(const TexturedSpan& s)
{
    const int64_t top = INT32_MAX;
    SpanShared h;
    h.uTop = static_cast<uint64_t>(std::min<int64_t>((static_cast<int64_t>(s.texWidth) << 16) - 1, top));
    h.vTop = static_cast<uint64_t>(std::min<int64_t>((static_cast<int64_t>(s.texHeight) << 16) - 2, top - 1));
#if VELUM_SPAN_SSE2
    h.uRamp = span::Ramp(0, s.du);
    h.vRamp = span::Ramp(0, s.dv);
    h.u4 = _mm_set1_epi32(static_cast<int32_t>(4 * s.du));
    h.v4 = _mm_set1_epi32(static_cast<int32_t>(4 * s.dv));
    h.lanes = s.texWidth <= 0x7FFF && s.texHeight <= 0x7FFF;
    h.width = _mm_set1_epi32(static_cast<int32_t>(0x10000u | (s.texWidth & 0xFFFFu)));
#endif
    return h;
}

// dw = m 2^(d - 150) and w's last place is 2^(e - 150), so dw holds m / 2^(e - d) units: the whole
// units and the remainder against one half come from shifting m.
inline int32_t DepthRun(float w, float dw, int32_t limit, int32_t& step)
{
    using span::BitsOf;
    step = 0;
    const uint32_t b = BitsOf(w);
    const uint32_t e = b >> 23;                      // the sign bit makes every negative w count as >= 256
    if (limit <= 1 || e == 0 || e >= 254) return 1;  // zero, subnormal, negative, near overflow, inf, NaN
    const uint32_t db = BitsOf(dw);
    uint32_t d = (db >> 23) & 0xFFu, m = db & 0x7FFFFFu;
    if (d == 255) return 1;  // dw infinite or NaN
    if (d == 0) {
        if (m == 0) return limit;  // dw is zero: w never changes
        d = 1;                     // subnormal dw: no implicit bit
    } else {
        m |= 0x800000u;
    }
    const int32_t shift = static_cast<int32_t>(e) - static_cast<int32_t>(d);
    if (shift <= 1) return 1;  // dw near w's size: leaves the binade at once
    uint32_t s = 0;            // each sum rounds to the nearest pattern s away
    if (shift <= 25) {         // beyond, dw is below a quarter unit: s = 0
        const uint32_t whole = m >> shift, rest = m & ((1u << shift) - 1), half = 1u << (shift - 1);
        if (rest == half) return 1;  // a tie: rounding to even alternates the step
        s = whole + (rest > half ? 1u : 0u);
    }
    const int64_t low = static_cast<int64_t>(e) << 23;
    const int64_t high = (static_cast<int64_t>(e + 1) << 23) - 1;
    const int64_t move = static_cast<int64_t>(s) * (limit - 1);  // the pattern's move over all values
    if ((db >> 31) == 0) {
        // A sum up to the binade's last pattern rounds on this binade's grid.
        step = static_cast<int32_t>(s);
        if (b + move <= high) return limit;
        return static_cast<int32_t>((high - b) / s + 1);
    }
    // Each result must stay above 2^e: a sum just below it would round on the finer grid below.
    if (static_cast<int64_t>(b) <= low) return 1;
    step = -static_cast<int32_t>(s);
    if (b - move > low) return limit;
    return static_cast<int32_t>((b - low - 1) / s + 1);
}

namespace span {

// The plain formula for one pixel: depth test, V > 0, texel position clamped into the texture.
inline void ClampedPixel(const TexturedSpan& s, int32_t i, float w, uint32_t u, uint32_t v)
{
    const int32_t fu = static_cast<int32_t>(u), fv = static_cast<int32_t>(v);
    if (w > s.depth[i] && fv > 0) {
        uint32_t row = static_cast<uint32_t>(fv >> 16);
        uint32_t column = static_cast<uint32_t>(fu >> 16);
        if (row >= s.texHeight) row = s.texHeight - 1;  // fv > 0: only past the bottom
        if (column >= s.texWidth) column = fu < 0 ? 0 : s.texWidth - 1;
        s.out[i] = s.texels[row * s.texWidth + column];
        s.depth[i] = w;
    }
}

// The indices i in [0, n) whose value a + i d (no wrapping) lies in [lo, hi], a stretch [first, end).
inline void LinearRange(int64_t a, int64_t d, int32_t n, int64_t lo, int64_t hi, int32_t& first, int32_t& end)
{
    const int64_t last = a + (n - 1) * d;
    if (a >= lo && a <= hi && last >= lo && last <= hi) {  // the usual case: all of them
        first = 0;
        end = n;
        return;
    }
    int64_t f = 0, e = n;
    if (d == 0) {
        e = 0;  // a is outside, and so is every value
    } else {
        // Increasing: lo reached at ceil((lo - a) / d), hi left after floor((hi - a) / d).
        // Decreasing: the same with the roles of lo and hi exchanged.
        const int64_t enter = d > 0 ? lo - a : a - hi;
        const int64_t leave = d > 0 ? hi - a : a - lo;
        const int64_t m = d > 0 ? d : -d;
        f = enter <= 0 ? 0 : (enter + m - 1) / m;
        e = leave < 0 ? 0 : leave / m + 1;
    }
    first = static_cast<int32_t>(std::clamp<int64_t>(f, 0, n));
    end = static_cast<int32_t>(std::clamp<int64_t>(e, first, n));
}

// True when every texel position of the span lies inside the texture with V positive: the first and
// the last (worked out without wrapping) do, and the positions between them follow a straight line.
inline bool WhollyInside(const TexturedSpan& s, const SpanShared& h)
{
    const int64_t steps = s.count - 1;
    const int64_t u0 = static_cast<int32_t>(s.u), v0 = static_cast<int32_t>(s.v);
    const int64_t u1 = u0 + static_cast<int64_t>(static_cast<int32_t>(s.du)) * steps;
    const int64_t v1 = v0 + static_cast<int64_t>(static_cast<int32_t>(s.dv)) * steps;
    // Unsigned comparisons: a negative position wraps far above the top.
    return (static_cast<uint64_t>(u0) <= h.uTop) & (static_cast<uint64_t>(u1) <= h.uTop) &
        (static_cast<uint64_t>(v0 - 1) <= h.vTop) & (static_cast<uint64_t>(v1 - 1) <= h.vTop);
}

// Pixels [first, end) of the span, whose texel positions need no clamp and whose V is positive.
inline void UnclampedStretch(const TexturedSpan& s, const SpanShared& h, int32_t& first, int32_t& end)
{
    if (WhollyInside(s, h)) {
        first = 0;  // the usual case: all of them
        end = s.count;
        return;
    }
    const int64_t top = INT32_MAX;
    const int64_t uTop = std::min<int64_t>((static_cast<int64_t>(s.texWidth) << 16) - 1, top);
    const int64_t vTop = std::min<int64_t>((static_cast<int64_t>(s.texHeight) << 16) - 1, top);
    int32_t uFirst, uEnd, vFirst, vEnd;
    LinearRange(static_cast<int32_t>(s.u), static_cast<int32_t>(s.du), s.count, 0, uTop, uFirst, uEnd);
    LinearRange(static_cast<int32_t>(s.v), static_cast<int32_t>(s.dv), s.count, 1, vTop, vFirst, vEnd);
    first = std::max(uFirst, vFirst);
    end = std::max(first, std::min(uEnd, vEnd));
}

// n pixels whose texel positions all lie inside the texture: w's pattern wb, stepping by ws.
inline void UnclampedPixels(uint32_t* out, float* depth, int32_t n, uint32_t wb, uint32_t ws, uint32_t u, uint32_t du,
                            uint32_t v, uint32_t dv, const uint32_t* texels, uint32_t texWidth)
{
    for (int32_t i = 0; i < n; ++i, wb += ws, u += du, v += dv) {
        const float w = FloatOfBits(wb);
        const float z = depth[i];
        const uint32_t texel = texels[(v >> 16) * texWidth + (u >> 16)];
        const bool nearer = w > z;  // no branch on the depth test
        out[i] = nearer ? texel : out[i];
        depth[i] = nearer ? w : z;
    }
}

#if VELUM_SPAN_SSE2

// The depths of a run of equal steps: bit patterns wb, wb + ws, ...
struct RunDepths {
    uint32_t wb, ws;
    __m128i four, step;  // the patterns from wb on, and 4 ws in every lane

    RunDepths(uint32_t start, uint32_t stepBits)
        : wb(start), ws(stepBits), four(Ramp(start, stepBits)), step(_mm_set1_epi32(static_cast<int32_t>(4 * stepBits)))
    { }
    __m128 Four()
    {
        const __m128 w = _mm_castsi128_ps(four);
        four = _mm_add_epi32(four, step);
        wb += 4 * ws;
        return w;
    }
    float One()
    {
        const float w = FloatOfBits(wb);
        wb += ws;
        return w;
    }
};

// The depths as one single-precision addition after the other.
struct SummedDepths {
    float w, dw;
    __m128 Four()
    {
        const float w1 = w + dw, w2 = w1 + dw, w3 = w2 + dw;
        const __m128 four = _mm_setr_ps(w, w1, w2, w3);
        w = w3 + dw;
        return four;
    }
    float One()
    {
        const float one = w;
        w += dw;
        return one;
    }
};

// Four pixels from out[0] and depth[0] with depths w and texel positions U, V inside the texture;
// the lanes outside inSpan are written back unchanged (Partial false: all four lanes are in the span).
template <bool Partial = true>
inline void FourPixelsSse(uint32_t* out, float* depth, __m128 w, __m128i U, __m128i V, __m128i inSpan,
                          const uint32_t* texels, __m128i width)
{
    const __m128 z = _mm_loadu_ps(depth);
    const __m128 nearer = Partial ? _mm_and_ps(_mm_cmpgt_ps(w, z), _mm_castsi128_ps(inSpan)) : _mm_cmpgt_ps(w, z);
    const int mask = _mm_movemask_ps(nearer);
    if (mask == 0) return;
    // Texel index row * width + column * 1 in one multiply-add of 16-bit halves: the row in the low
    // half of each lane, the column in the high half, all of them below 2^15.
    const __m128i rowAndColumn =
        _mm_or_si128(_mm_srli_epi32(V, 16), _mm_and_si128(U, _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u))));
    const __m128i index =
        Partial ? _mm_and_si128(_mm_madd_epi16(rowAndColumn, width), inSpan) : _mm_madd_epi16(rowAndColumn, width);
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    if (mask == 15) {  // all four nearer: copied one by one
        out[0] = texels[at[0]];
        out[1] = texels[at[1]];
        out[2] = texels[at[2]];
        out[3] = texels[at[3]];
        _mm_storeu_ps(depth, w);
    } else {
        __m128i* o = reinterpret_cast<__m128i*>(out);
        const __m128i texel = _mm_setr_epi32(static_cast<int32_t>(texels[at[0]]), static_cast<int32_t>(texels[at[1]]),
                                             static_cast<int32_t>(texels[at[2]]), static_cast<int32_t>(texels[at[3]]));
        // Where the depth test fails the old pixel is written back; the depth is the larger.
        const __m128i take = _mm_castps_si128(nearer);
        _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(take, texel), _mm_andnot_si128(take, _mm_loadu_si128(o))));
        _mm_storeu_ps(depth, _mm_or_ps(_mm_and_ps(nearer, w), _mm_andnot_ps(nearer, z)));
    }
}

// A short span wholly inside a texture below 2^15 texels each way (SpanShared::lanes), with room in its row for whole
// groups of four: the groups one after the other, the depths summed one by one, nothing else to
// set up (the form for the many spans of a few pixels).
inline void ShortPixelsSse(const TexturedSpan& s, const SpanShared& h)
{
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    __m128i U = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(s.u)), h.uRamp);
    __m128i V = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(s.v)), h.vRamp);
    SummedDepths depths{s.w, s.dw};
    // The groups before the last are whole; the last has one to four pixels of the span.
    const int32_t last = (s.count - 1) & ~3;
    int32_t i = 0;
    for (; i < last; i += 4, U = _mm_add_epi32(U, h.u4), V = _mm_add_epi32(V, h.v4))
        FourPixelsSse<false>(s.out + i, s.depth + i, depths.Four(), U, V, lane, s.texels, h.width);
    const __m128i inSpan = _mm_cmplt_epi32(lane, _mm_set1_epi32(s.count - last));
    FourPixelsSse(s.out + last, s.depth + last, depths.Four(), U, V, inSpan, s.texels, h.width);
}

// n pixels whose texel positions all lie inside the texture, four at a time with the depths from
// `depths`. `room` pixels from out[0] exist in the row: a last group of fewer than n pixels is done
// as a whole vector that writes the pixels beyond n back unchanged.
template <class Depths>
inline void UnclampedPixelsSse(uint32_t* out, float* depth, int32_t n, int32_t room, Depths depths, uint32_t u,
                               uint32_t du, uint32_t v, uint32_t dv, const uint32_t* texels, uint32_t texWidth,
                               const SpanShared& h)
{
    int32_t i = 0;
    if (h.lanes) {
        const __m128i width = h.width, u4 = h.u4, v4 = h.v4, all = _mm_set1_epi32(-1);
        __m128i U = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(u)), h.uRamp);
        __m128i V = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(v)), h.vRamp);
        for (; n - i >= 4; i += 4, U = _mm_add_epi32(U, u4), V = _mm_add_epi32(V, v4))
            FourPixelsSse<false>(out + i, depth + i, depths.Four(), U, V, all, texels, width);
        if (i < n && room - i >= 4) {  // the last few as a whole group
            const __m128i inSpan = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(n - i));
            FourPixelsSse(out + i, depth + i, depths.Four(), U, V, inSpan, texels, width);
            i = n;
        }
    }
    const uint32_t k = static_cast<uint32_t>(i);
    u += k * du;
    v += k * dv;
    for (; i < n; ++i, u += du, v += dv) {
        const float w = depths.One();
        const float z = depth[i];
        const uint32_t texel = texels[(v >> 16) * texWidth + (u >> 16)];
        const bool nearer = w > z;
        out[i] = nearer ? texel : out[i];
        depth[i] = nearer ? w : z;
    }
}
#endif

// The span as runs of equal depth steps; in each run the pixels inside [first, end) go to
// `unclamped`, the others through the plain formula.
template <class UnclampedFn>
inline void DrawRuns(const TexturedSpan& s, const SpanShared& h, UnclampedFn unclamped)
{
    int32_t first, end;
    UnclampedStretch(s, h, first, end);
    float w = s.w;
    for (int32_t i = 0; i < s.count;) {
        int32_t step;
        const int32_t run = DepthRun(w, s.dw, s.count - i, step);
        const uint32_t wb = BitsOf(w), ws = static_cast<uint32_t>(step);
        const int32_t runEnd = i + run;
        const int32_t a = std::clamp(first, i, runEnd), b = std::clamp(end, a, runEnd);
        const auto clamped = [&](int32_t from, int32_t to) {
            for (int32_t j = from; j < to; ++j) {
                const uint32_t k = static_cast<uint32_t>(j);
                ClampedPixel(s, j, FloatOfBits(wb + (k - i) * ws), s.u + k * s.du, s.v + k * s.dv);
            }
        };
        clamped(i, a);
        if (b > a) {
            const uint32_t k = static_cast<uint32_t>(a);
            unclamped(s.out + a, s.depth + a, b - a, s.room - a, wb + (k - i) * ws, ws, s.u + k * s.du, s.du,
                      s.v + k * s.dv, s.dv, s.texels, s.texWidth);
        }
        clamped(b, runEnd);
        i = runEnd;
        if (i < s.count) w = FloatOfBits(wb + static_cast<uint32_t>(run - 1) * ws) + s.dw;  // the step out of the run
    }
}

// Below this many pixels a span keeps the one-by-one depth sum: working out runs costs more than
// the additions it saves.
constexpr int32_t kRunSpan = 16;

// The same for the SSE2 form: beside the work on each group of four pixels, the one-by-one sums
// cost less there than working out runs, up to spans of this length.
constexpr int32_t kRunSpanSse = 64;

// Up to this many pixels a span is drawn by the plain formula: checking the texture limits for the
// whole span and setting up four lanes cost more than clamping each pixel.
constexpr int32_t kPlainSpan = 2;

// A short span: when every texel position lies inside the texture, the formula without the clamps
// and without a branch on the depth test; otherwise the plain form.
inline void ShortSpan(const TexturedSpan& s, const SpanShared& h)
{
    if (!WhollyInside(s, h)) return DrawSpanPlain(s);
    uint32_t* out = s.out;
    float* depth = s.depth;
    const uint32_t* texels = s.texels;
    const uint32_t texWidth = s.texWidth, du = s.du, dv = s.dv;
    const float dw = s.dw;
    float w = s.w;
    uint32_t u = s.u, v = s.v;
    for (int32_t i = 0; i < s.count; ++i, w += dw, u += du, v += dv) {
        const float z = depth[i];
        const uint32_t texel = texels[(v >> 16) * texWidth + (u >> 16)];
        out[i] = w > z ? texel : out[i];
        depth[i] = w > z ? w : z;
    }
}

}  // namespace span

inline void DrawSpanPlain(const TexturedSpan& s)
{
    float w = s.w;
    const float dw = s.dw;
    uint32_t u = s.u, v = s.v;
    for (int32_t i = 0; i < s.count; ++i) {
        span::ClampedPixel(s, i, w, u, v);
        w += dw;
        u += s.du;  // 16.16 steps wrap, never trap
        v += s.dv;
    }
}

inline void DrawSpanScalar(const TexturedSpan& s)
{
    DrawSpanScalar(s, ShareOf(s));
}

inline void DrawSpanScalar(const TexturedSpan& s, const SpanShared& h)
{
    using namespace span;
    if (s.count < kRunSpan) return ShortSpan(s, h);
    DrawRuns(s, h,
             [](uint32_t* out, float* depth, int32_t n, int32_t, uint32_t wb, uint32_t ws, uint32_t u, uint32_t du,
                uint32_t v, uint32_t dv, const uint32_t* texels,
                uint32_t texWidth) { UnclampedPixels(out, depth, n, wb, ws, u, du, v, dv, texels, texWidth); });
}

#if VELUM_SPAN_SSE2
inline void DrawSpanSse(const TexturedSpan& s)
{
    DrawSpanSse(s, ShareOf(s));
}

inline void DrawSpanSse(const TexturedSpan& s, const SpanShared& h)
{
    using namespace span;
    if (s.count < kRunSpanSse) {
        if (s.count <= kPlainSpan || !WhollyInside(s, h)) return DrawSpanPlain(s);
        if (h.lanes && s.room >= ((s.count + 3) & ~3)) return ShortPixelsSse(s, h);
        UnclampedPixelsSse(s.out, s.depth, s.count, s.room, SummedDepths{s.w, s.dw}, s.u, s.du, s.v, s.dv, s.texels,
                           s.texWidth, h);
        return;
    }
    DrawRuns(s, h,
             [&h](uint32_t* out, float* depth, int32_t n, int32_t room, uint32_t wb, uint32_t ws, uint32_t u,
                  uint32_t du, uint32_t v, uint32_t dv, const uint32_t* texels, uint32_t texWidth) {
                 UnclampedPixelsSse(out, depth, n, room, RunDepths(wb, ws), u, du, v, dv, texels, texWidth, h);
             });
}
#endif

inline void DrawSpan(const TexturedSpan& s, const SpanShared& h)
{
#if VELUM_SPAN_SSE2
    DrawSpanSse(s, h);
#else
    DrawSpanScalar(s, h);
#endif
}

inline void DrawSpan(const TexturedSpan& s)
{
    DrawSpan(s, ShareOf(s));
}

}  // namespace engine3d
