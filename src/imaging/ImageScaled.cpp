// Image scaled operations: the whole source stretched to dw x dh, nearest or bilinear sampling.
#include "imaging/Image.h"
#include "imaging/PixelKernels.h"
#include "imaging/Placement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// The clipped footprint and the 16.16 walk through the source that fills it.
struct ScaleWalk {
    imaging::Placement area;
    uint64_t stepX = 0, stepY = 0;  // source pixels per destination pixel, 16.16
    uint32_t col0 = 0, row0 = 0;    // source column and row of the first covered pixel
    uint64_t fx0 = 0, fy0 = 0;      // their fractions, 16.16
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
    if (dw == 0 || dh == 0 || !dst.IsUsable() || !src.IsUsable()) return false;
    if (!imaging::Place(dst.width, dst.height, x, y, dw, dh, w.area))
        return false;  // also every negative footprint size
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

// The source column of each covered destination column, the same on every row: worked out once
// for the first kHeld columns (the frame's width and more); a wider footprint walks the rest.
class SourceColumns {
public:
    static constexpr int32_t kHeld = 1024;

    explicit SourceColumns(const ScaleWalk& w) : walk(w), held(std::min(w.area.columns, kHeld))
    {
        uint64_t X = w.fx0;
        for (int32_t i = 0; i < held; ++i, X += w.stepX) column[i] = static_cast<uint32_t>(X >> 16);
    }
    int32_t Held() const { return held; }
    uint32_t operator[](int32_t i) const { return column[i]; }
    // One row from destination column i on: held columns from the table, the rest walked.
    template <class Op>
    void Rest(int32_t i, Op op) const
    {
        for (; i < held; ++i) op(i, column[i]);
        uint64_t X = walk.fx0 + static_cast<uint64_t>(i) * walk.stepX;
        for (; i < walk.area.columns; ++i, X += walk.stepX) op(i, static_cast<uint32_t>(X >> 16));
    }

private:
    const ScaleWalk& walk;
    int32_t held;
    uint32_t column[kHeld];
};

// Nearest sampling: op(d, s) for each covered destination pixel d and its source pixel s.
// With RowRepeat::Copy, a destination row that reads the same source row as the row above it is
// that row copied (only for an op whose result depends on the source alone, and another image).
enum class RowRepeat { Walk, Copy };

template <class PixelOp>
void WalkNearest(Image& dst, const Image& src, const ScaleWalk& w, PixelOp op, RowRepeat repeat = RowRepeat::Walk)
{
    const SourceColumns columns(w);
    uint32_t* d = dst.pixels.get() + dst.rowOffsets[w.area.dy] + w.area.dx;
    const uint32_t* firstRow = src.pixels.get() + src.RowOffset(static_cast<int32_t>(w.row0)) + w.col0;
    const bool copyRepeats = repeat == RowRepeat::Copy && &dst != &src;
    uint64_t Y = w.fy0;
    for (int32_t j = 0; j < w.area.rows; ++j, d += dst.width, Y += w.stepY) {
        if (copyRepeats && j > 0 && (Y >> 16) == ((Y - w.stepY) >> 16)) {
            std::memcpy(d, d - dst.width, static_cast<size_t>(w.area.columns) * sizeof(uint32_t));
            continue;
        }
        const uint32_t* s = firstRow + (Y >> 16) * static_cast<uint64_t>(src.width);
        columns.Rest(0, [&](int32_t i, uint32_t u) { op(d[i], s[u]); });
    }
}

// Nearest sampling four destination pixels at a time where it is built: four(d, samples) for each
// group of four, one(d, s) for the rest. An image drawn into itself reads each pixel as the walk
// finds it, so a row whose samples come from that same row goes one pixel after the other.
template <class FourOp, class OneOp>
void WalkNearestFour(Image& dst, const Image& src, const ScaleWalk& w, FourOp four, OneOp one)
{
#if VELUM_SSE2
    const SourceColumns columns(w);
    uint32_t* d = dst.pixels.get() + dst.rowOffsets[w.area.dy] + w.area.dx;
    const uint32_t* firstRow = src.pixels.get() + src.RowOffset(static_cast<int32_t>(w.row0)) + w.col0;
    const uint32_t* dstRow = dst.pixels.get() + dst.rowOffsets[w.area.dy];
    // A source row that two or more destination rows read in turn is gathered once into `gathered`
    // (not for an image drawn into itself, whose rows change under the walk).
    alignas(16) uint32_t gathered[SourceColumns::kHeld];
    uint64_t gatheredRow = UINT64_MAX;
    const bool gather = &src != &dst;
    uint64_t Y = w.fy0;
    for (int32_t j = 0; j < w.area.rows; ++j, d += dst.width, dstRow += dst.width, Y += w.stepY) {
        const uint64_t r = Y >> 16;
        const uint32_t* row = firstRow + r * static_cast<uint64_t>(src.width);
        const bool sameRow = &src == &dst && row - w.col0 == dstRow;
        int32_t i = 0;
        if (gather && (r == gatheredRow || (j + 1 < w.area.rows && ((Y + w.stepY) >> 16) == r))) {
            if (r != gatheredRow) {
                for (int32_t k = 0; k < columns.Held(); ++k) gathered[k] = row[columns[k]];
                gatheredRow = r;
            }
            for (; i + 4 <= columns.Held(); i += 4) four(d + i, imaging::sse::Load(gathered + i));
        } else if (!sameRow) {
            for (; i + 4 <= columns.Held(); i += 4)
                four(d + i,
                     _mm_setr_epi32(static_cast<int32_t>(row[columns[i]]), static_cast<int32_t>(row[columns[i + 1]]),
                                    static_cast<int32_t>(row[columns[i + 2]]),
                                    static_cast<int32_t>(row[columns[i + 3]])));
        }
        columns.Rest(i, [&](int32_t k, uint32_t u) { one(d[k], row[u]); });
    }
#else
    (void)four;
    WalkNearest(dst, src, w, one);
#endif
}

#if !VELUM_SSE2
// Bilinear sample of the four pixels around (u, v) weighted by the 8-bit fractions fx, fy and
// their complements gx, gy: each channel (TL*gy*gx + TR*gy*fx + BL*fy*gx + BR*fy*fx) >> 16.
// Blue and red ride in the two 32-bit halves of one 64-bit word. The alpha byte of the result is 0.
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
#endif

#if VELUM_SSE2
// The sample grouped as (gy * (gx * TL + fx * TR) + fy * (gx * BL + fx * BR)) >> 16. Each row
// mix H = gx * left + fx * right stays below 65536 and fits a 16-bit lane; the two 32-bit
// products gy * H and fy * H are added as their high halves plus the carry of their low halves.
// Row mixes depend only on the source row and the destination column, so a row mixed once
// serves every destination row that reads it.

// Two neighbouring pixels (u and u + 1, or u twice at the last column) in the low 64 bits.
inline __m128i PixelPair(const uint32_t* row, uint32_t u, uint32_t lastCol)
{
    if (u < lastCol) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + u));
    return _mm_set1_epi32(static_cast<int32_t>(row[u]));
}

// Row mix of one destination column (low four lanes), weights gx x 4, fx x 4.
inline __m128i RowMix(const uint32_t* row, uint32_t u, uint32_t lastCol, __m128i weights)
{
    const __m128i m = _mm_mullo_epi16(_mm_unpacklo_epi8(PixelPair(row, u, lastCol), _mm_setzero_si128()), weights);
    return _mm_add_epi16(m, _mm_srli_si128(m, 8));
}

// Samples of two destination pixels from their row mixes above (h0) and below (h1), as eight
// 16-bit lanes (alpha lanes undefined).
inline __m128i MixRows(__m128i h0, __m128i h1, __m128i gy, __m128i fy)
{
#if defined(__wasm_simd128__)
    // Each lane is bits 16 ... 31 of h0 gy + h1 fy. WebAssembly has no high multiply (emscripten builds each from
    // two widening multiplies and a shuffle): the sums of the widening multiplies, their upper halves taken.
    const v128_t a = reinterpret_cast<v128_t>(h0), b = reinterpret_cast<v128_t>(h1);
    const v128_t g = reinterpret_cast<v128_t>(gy), f = reinterpret_cast<v128_t>(fy);
    const v128_t low = wasm_i32x4_add(wasm_u32x4_extmul_low_u16x8(a, g), wasm_u32x4_extmul_low_u16x8(b, f));
    const v128_t high = wasm_i32x4_add(wasm_u32x4_extmul_high_u16x8(a, g), wasm_u32x4_extmul_high_u16x8(b, f));
    return reinterpret_cast<__m128i>(wasm_i16x8_shuffle(low, high, 1, 3, 5, 7, 9, 11, 13, 15));
#else
    const __m128i lo0 = _mm_mullo_epi16(h0, gy), hi0 = _mm_mulhi_epu16(h0, gy);
    const __m128i lo1 = _mm_mullo_epi16(h1, fy), hi1 = _mm_mulhi_epu16(h1, fy);
    const __m128i noCarry = _mm_cmpeq_epi16(_mm_add_epi16(lo0, lo1), _mm_adds_epu16(lo0, lo1));
    return _mm_add_epi16(_mm_add_epi16(hi0, hi1), _mm_add_epi16(noCarry, _mm_set1_epi16(1)));
#endif
}

constexpr int32_t kChunk = 256;  // destination columns whose weights are worked out at once

// One source row mixed across for n destination columns, two columns per entry of out. The first
// `inside` columns lie left of the last source column, so each of their pairs is one load; the
// others read the last column twice. (Plain parameters: the stores through out may alias anything
// a closure would hold, which would be read again on every pair.)
inline void MixRowAcross(const uint32_t* row, const uint32_t* columns, const __m128i* weights, int32_t n,
                         int32_t inside, uint32_t lastCol, __m128i* out)
{
    const __m128i zero = _mm_setzero_si128();
    const auto mixTwo = [zero](const __m128i* w, __m128i pairs) {
        const __m128i a = _mm_mullo_epi16(_mm_unpacklo_epi8(pairs, zero), w[0]);
        const __m128i b = _mm_mullo_epi16(_mm_unpackhi_epi8(pairs, zero), w[1]);
        return _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    };
    int32_t i = 0;
    for (; i + 2 <= inside; i += 2, ++out)
        *out = mixTwo(weights + i,
                      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[i])),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[i + 1]))));
    for (; i + 2 <= n; i += 2, ++out)
        *out = mixTwo(weights + i,
                      _mm_unpacklo_epi64(PixelPair(row, columns[i], lastCol), PixelPair(row, columns[i + 1], lastCol)));
    if (i < n) *out = RowMix(row, columns[i], lastCol, weights[i]);
}

// Operations that take the four samples as they are mixed, in 16-bit lanes of 0 ... 255 (two
// pixels each), rather than packed: op.FourLanes(d, lo, hi), where Op::kLanes says so.
template <class Op, class = void>
struct TakesLanes : std::false_type { };
template <class Op>
struct TakesLanes<Op, std::void_t<decltype(Op::kLanes)>> : std::bool_constant<Op::kLanes> { };

// For a chunk of destination columns the source columns and weights are worked out once; each
// source row is mixed across once into one of two row buffers and kept while rows read it.
// The bilinear operations give op.One(d, sample, topLeft) for one pixel and
// op.Four(d, samples, top, columns) for d[0 ... 3] (alpha bytes of the samples undefined), whose
// top-left source pixels are top[columns[0 ... 3]].
template <class PixelOp>
void WalkBilinearSse(Image& dst, const Image& src, const ScaleWalk& w, PixelOp op)
{
    const uint32_t sw = static_cast<uint32_t>(src.width);
    const uint32_t lastCol = sw - 1;
    const uint32_t lastRow = static_cast<uint32_t>(src.height) - 1;
    alignas(16) __m128i weights[kChunk];
    uint32_t columns[kChunk];
    alignas(16) __m128i mixed[2][kChunk / 2 + 1];  // two row buffers, two destination columns per entry
    for (int32_t i0 = 0; i0 < w.area.columns; i0 += kChunk) {
        const int32_t n = std::min(kChunk, w.area.columns - i0);
        uint64_t X = w.fx0 + static_cast<uint64_t>(i0) * w.stepX;
        for (int32_t i = 0; i < n; ++i, X += w.stepX) {
            columns[i] = w.col0 + static_cast<uint32_t>(X >> 16);
            const uint32_t fx = (X >> 8) & 0xFF, gx = (65536 - (X & 0xFFFF)) >> 8;
            __m128i g = _mm_cvtsi32_si128(static_cast<int32_t>(gx | (fx << 16)));
            g = _mm_unpacklo_epi16(g, g);
            weights[i] = _mm_unpacklo_epi32(g, g);
        }
        int32_t inside = 0;
        while (inside < n && columns[inside] < lastCol) ++inside;
        const auto mixRow = [&](uint32_t r, __m128i* out) {
            MixRowAcross(src.pixels.get() + static_cast<size_t>(r) * sw, columns, weights, n, inside, lastCol, out);
        };
        uint32_t held[2] = {UINT32_MAX, UINT32_MAX};  // source row in each buffer
        uint32_t* d = dst.pixels.get() + dst.rowOffsets[w.area.dy] + w.area.dx + i0;
        uint64_t Y = w.fy0;
        for (int32_t j = 0; j < w.area.rows; ++j, d += dst.width, Y += w.stepY) {
            const uint32_t v = w.row0 + static_cast<uint32_t>(Y >> 16);
            const uint32_t v1 = std::min(v + 1, lastRow);
            const uint32_t fraction = static_cast<uint32_t>(Y & 0xFFFF);
            // Buffer a holds row v, buffer b row v1; a row already held is kept. A position right
            // on a source row (weights 256 and 0) needs no row below.
            const int a = held[1] == v ? 1 : 0;
            const int b = 1 - a;
            if (held[a] != v) {
                mixRow(v, mixed[a]);
                held[a] = v;
            }
            const __m128i* above = mixed[a];
            const __m128i* below = mixed[a];
            if (v1 != v && fraction != 0) {
                if (held[b] != v1) {
                    mixRow(v1, mixed[b]);
                    held[b] = v1;
                }
                below = mixed[b];
            }
            const uint32_t* top = src.pixels.get() + static_cast<size_t>(v) * sw;
            const auto rowLoop = [&](auto mix) {
                int32_t i = 0;
                for (; i + 4 <= n; i += 4) {
                    const __m128i lo = mix(above[i / 2], below[i / 2]), hi = mix(above[i / 2 + 1], below[i / 2 + 1]);
                    if constexpr (TakesLanes<PixelOp>::value)
                        op.FourLanes(d + i, lo, hi);
                    else
                        op.Four(d + i, _mm_packus_epi16(lo, hi), top, columns + i);
                }
                for (; i < n; ++i) {
                    const __m128i two = mix(above[i / 2], below[i / 2]);
                    const __m128i bytes = _mm_packus_epi16(two, two);
                    const __m128i pixel = i % 2 ? _mm_srli_si128(bytes, 4) : bytes;
                    op.One(d[i], static_cast<uint32_t>(_mm_cvtsi128_si32(pixel)) & imaging::kColourMask,
                           top[columns[i]]);
                }
            };
            if (fraction == 0) {
                // (256 H0 + 0 H1) >> 16 = H0 >> 8
                rowLoop([](__m128i h0, __m128i) { return _mm_srli_epi16(h0, 8); });
            } else if (fraction == 0x8000) {
                // (128 H0 + 128 H1) >> 16 = ((H0 >> 1) + (H1 >> 1) + (H0 & H1 & 1)) >> 8, inside 16 bits
                const __m128i one = _mm_set1_epi16(1);
                rowLoop([one](__m128i h0, __m128i h1) {
                    const __m128i half = _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(h0, 1), _mm_srli_epi16(h1, 1)),
                                                       _mm_and_si128(_mm_and_si128(h0, h1), one));
                    return _mm_srli_epi16(half, 8);
                });
            } else {
                const __m128i fy = _mm_set1_epi16(static_cast<int16_t>((Y >> 8) & 0xFF));
                const __m128i gy = _mm_set1_epi16(static_cast<int16_t>((65536 - fraction) >> 8));
                rowLoop([fy, gy](__m128i h0, __m128i h1) { return MixRows(h0, h1, gy, fy); });
            }
        }
    }
}
#endif

// Bilinear sampling: op.One (or op.Four) for each covered destination pixel.
template <class PixelOp>
void WalkBilinear(Image& dst, const Image& src, const ScaleWalk& w, PixelOp op)
{
#if VELUM_SSE2
    WalkBilinearSse(dst, src, w, op);
#else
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
            op.One(d[i], Bilinear(top[u], top[u1], bottom[u], bottom[u1], fx, gx, fy, gy), top[u]);
        }
    }
#endif
}

bool SameSize(const Image& src, int32_t dw, int32_t dh)
{
    return dw == src.width && dh == src.height;
}

}  // namespace

void Image::CopyScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y)
{
    if (SameSize(src, dw, dh)) return Copy(src, x, y);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w))
        WalkNearest(
            *this, src, w, [](uint32_t& d, uint32_t s) { d = s; }, RowRepeat::Copy);
}

void Image::BlitKeyedScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t key)
{
    if (SameSize(src, dw, dh)) return BlitKeyed(src, x, y, key);
    ScaleWalk w;
    if (!SetUpWalk(*this, src, dw, dh, x, y, w)) return;
    const auto one = [key](uint32_t& d, uint32_t s) {
        if (!imaging::MatchesKey(s, key)) d = s;
    };
#if VELUM_SSE2
    const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
    WalkNearestFour(
        *this, src, w, [k](uint32_t* d, __m128i s) { imaging::sse::KeyedFour(d, s, k); }, one);
#else
    WalkNearestFour(*this, src, w, nullptr, one);
#endif
}

void Image::BlendScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level)
{
    if (SameSize(src, dw, dh)) return Blend(src, x, y, level);
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    ScaleWalk w;
    if (L == 0 || !SetUpWalk(*this, src, dw, dh, x, y, w)) return;
    if (src.hasAlpha) {
        const uint32_t bias = 256 - L;
        const auto one = [bias](uint32_t& d, uint32_t s) { d = imaging::Lerp(d, s, imaging::AlphaWeight(s, bias)); };
#if VELUM_SSE2
        const __m128i b = _mm_set1_epi32(static_cast<int32_t>(bias));
        WalkNearestFour(
            *this, src, w, [b](uint32_t* d, __m128i s) { imaging::sse::BlendAlphaFour(d, s, b); }, one);
#else
        WalkNearestFour(*this, src, w, nullptr, one);
#endif
    } else {
        const auto one = [L](uint32_t& d, uint32_t s) { d = imaging::Lerp(d, s, L); };
#if VELUM_SSE2
        const __m128i weights = imaging::sse::LevelWeights(L);
        WalkNearestFour(
            *this, src, w, [weights](uint32_t* d, __m128i s) { imaging::sse::BlendConstFour(d, s, weights); }, one);
#else
        WalkNearestFour(*this, src, w, nullptr, one);
#endif
    }
}

void Image::BlendHalfScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y)
{
    if (SameSize(src, dw, dh)) return BlendHalf(src, x, y);
    ScaleWalk w;
    if (!SetUpWalk(*this, src, dw, dh, x, y, w)) return;
    const auto one = [](uint32_t& d, uint32_t s) { d = imaging::Half(d, s); };
#if VELUM_SSE2
    WalkNearestFour(
        *this, src, w, [](uint32_t* d, __m128i s) { imaging::sse::HalfFour(d, s); }, one);
#else
    WalkNearestFour(*this, src, w, nullptr, one);
#endif
}

namespace {

struct CopySmooth {
    void One(uint32_t& d, uint32_t sample, uint32_t) const { d = (d & imaging::kAlphaMask) | sample; }
#if VELUM_SSE2
    void Four(uint32_t* d, __m128i four, const uint32_t*, const uint32_t*) const
    {
        const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(imaging::kAlphaMask));
        const __m128i kept = _mm_and_si128(imaging::sse::Load(d), alpha);
        imaging::sse::Store(d, _mm_or_si128(kept, _mm_andnot_si128(alpha, four)));
    }
#endif
};

struct KeyedSmooth {
    uint32_t key;
    void One(uint32_t& d, uint32_t sample, uint32_t topLeft) const
    {
        if (!imaging::MatchesKey(topLeft, key)) d = (d & imaging::kAlphaMask) | sample;
    }
#if VELUM_SSE2
    void Four(uint32_t* d, __m128i four, const uint32_t* top, const uint32_t* columns) const
    {
        alignas(16) uint32_t samples[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(samples), four);
        for (int k = 0; k < 4; ++k) One(d[k], samples[k] & imaging::kColourMask, top[columns[k]]);
    }
#endif
};

struct BlendSmooth {
    uint32_t level;
    void One(uint32_t& d, uint32_t sample, uint32_t) const { d = imaging::Lerp(d, sample, level); }
#if VELUM_SSE2
    void Four(uint32_t* d, __m128i four, const uint32_t*, const uint32_t*) const
    {
        imaging::BlendConstRow(d, reinterpret_cast<const uint32_t*>(&four), 4, level);
    }
#endif
};

// The sample mixed at `level` into a black pixel: Lerp(0, sample, level), alpha 0. The
// destination is not read.
struct OverBlack {
    uint32_t level;
    void One(uint32_t& d, uint32_t sample, uint32_t) const { d = imaging::Lerp(0, sample, level); }
#if VELUM_SSE2
    void Four(uint32_t* d, __m128i four, const uint32_t*, const uint32_t*) const
    {
        imaging::sse::OverBlackFour(d, four, imaging::sse::LevelWeights(level));
    }
    static constexpr bool kLanes = true;
    // Lanes of at most 255 need no unpacking: each mixed with black, (s * L) >> 8, alpha lanes 0.
    void FourLanes(uint32_t* d, __m128i lo, __m128i hi) const
    {
        const __m128i w = imaging::sse::LevelWeights(level), black = _mm_setzero_si128();
        imaging::sse::Store(d,
                            _mm_packus_epi16(imaging::sse::Lerp16(black, lo, w), imaging::sse::Lerp16(black, hi, w)));
    }
#endif
};

// The sample as a black pixel's new colour (alpha 0), and black where each channel lies in
// (0, top]. The destination is not read.
class Burnt {
public:
    explicit Burnt(uint32_t top_)
        : top(top_), empty(imaging::RangeIsEmpty(0, top_))
#if VELUM_SSE2
          ,
          range(0, empty ? 0x010101u : top_)
#endif
    { }
    void One(uint32_t& d, uint32_t sample, uint32_t) const
    {
        d = imaging::InRange(sample, 0, top) ? 0 : sample;
    }
#if VELUM_SSE2
    void Four(uint32_t* d, __m128i four, const uint32_t*, const uint32_t*) const
    {
        const __m128i v = _mm_andnot_si128(_mm_set1_epi32(static_cast<int32_t>(imaging::kAlphaMask)), four);
        imaging::sse::Store(d, empty ? v : _mm_andnot_si128(range.Inside(v), v));
    }
#endif

private:
    uint32_t top;
    bool empty;
#if VELUM_SSE2
    imaging::sse::RangeFour range;
#endif
};

// Black on every pixel outside the area (rows follow each other without gaps).
void ClearOutside(Image& img, const imaging::Placement& a)
{
    uint32_t* p = img.pixels.get();
    const int32_t w = img.width;
    imaging::FillRow(p, a.dy * w, 0);
    for (int32_t j = a.dy; j < a.dy + a.rows; ++j) {
        imaging::FillRow(p + img.rowOffsets[j], a.dx, 0);
        imaging::FillRow(p + img.rowOffsets[j] + a.dx + a.columns, w - a.dx - a.columns, 0);
    }
    imaging::FillRow(p + static_cast<size_t>(a.dy + a.rows) * static_cast<size_t>(w), (img.height - a.dy - a.rows) * w,
                     0);
}

}  // namespace

void Image::CopyScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y)
{
    if (SameSize(src, dw, dh)) return Copy(src, x, y);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w)) WalkBilinear(*this, src, w, CopySmooth{});
}

void Image::BlitKeyedScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t key)
{
    if (SameSize(src, dw, dh)) return BlitKeyed(src, x, y, key);
    ScaleWalk w;
    if (SetUpWalk(*this, src, dw, dh, x, y, w)) WalkBilinear(*this, src, w, KeyedSmooth{key});
}

void Image::BlendScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level)
{
    if (SameSize(src, dw, dh)) return Blend(src, x, y, level);
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    ScaleWalk w;
    if (L != 0 && SetUpWalk(*this, src, dw, dh, x, y, w)) WalkBilinear(*this, src, w, BlendSmooth{L});
}

void Image::BlendScaledSmoothOverBlack(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level)
{
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    ScaleWalk w;
    if (SameSize(src, dw, dh) || L == 0 || !SetUpWalk(*this, src, dw, dh, x, y, w)) {
        Clear(0x000000);
        BlendScaledSmooth(src, dw, dh, x, y, level);
        return;
    }
    ClearError();
    ClearOutside(*this, w.area);
    WalkBilinear(*this, src, w, OverBlack{L});
}

void Image::CopyScaledSmoothBurnt(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t top)
{
    ScaleWalk w;
    if (SameSize(src, dw, dh) || !SetUpWalk(*this, src, dw, dh, x, y, w)) {
        Clear(0x000000);
        CopyScaledSmooth(src, dw, dh, x, y);
        ReplaceRange(0x000000, top);
        return;
    }
    ClearError();
    ClearOutside(*this, w.area);
    WalkBilinear(*this, src, w, Burnt(top & imaging::kColourMask));
}
