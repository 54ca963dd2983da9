// PixelKernels: the per-row pixel loops shared by the image operations (SSE2 with a scalar tail).
// Callers must do clipping: every kernel works on n pixels from the given pointers.
#pragma once

#include <cstdint>

#include "imaging/Sse2.h"

namespace imaging {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

// Weighted mix of two pixels, each channel (s * w + d * (256 - w)) >> 8 with w in 0 ... 256,
// two channels per multiply; the alpha byte of d is kept.
inline uint32_t Lerp(uint32_t d, uint32_t s, uint32_t w)
{
    const uint32_t v = 256 - w;
    const uint32_t rb = (((s & 0xFF00FFu) * w + (d & 0xFF00FFu) * v) >> 8) & 0xFF00FFu;
    const uint32_t g = (((s & 0xFF00u) * w + (d & 0xFF00u) * v) >> 8) & 0xFF00u;
    return (d & kAlphaMask) | rb | g;
}

// Per-channel average (d + s) >> 1, alpha byte of d kept.
inline uint32_t Half(uint32_t d, uint32_t s)
{
    const uint32_t avg = (d & s) + (((d ^ s) >> 1) & 0x7F7F7F7Fu);
    return (d & kAlphaMask) | (avg & kColourMask);
}

// Colour-key test: true when any one of blue, green, red equals the key's.
inline bool MatchesKey(uint32_t p, uint32_t key)
{
    const uint32_t x = p ^ key;
    return (x & 0xFFu) == 0 || (x & 0xFF00u) == 0 || (x & 0xFF0000u) == 0;
}

// Weight of a per-pixel-alpha blend: the alpha byte lowered by `bias`, never below 0.
inline uint32_t AlphaWeight(uint32_t s, uint32_t bias)
{
    const uint32_t a = s >> 24;
    return a > bias ? a - bias : 0;
}

#if VELUM_SSE2
namespace sse {

inline __m128i Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Lerp16 by two low multiplies, for WebAssembly, which has no high multiply (emscripten builds one from two
// widening multiplies and a shuffle). For lanes d, s of 0 ... 255 and w of 0 ... 256, as every caller has them,
// s * w + d * (256 - w) = 256 d + (s - d) w lies in 0 ... 65280, and its top byte is Lerp16's lane.
inline __m128i Lerp16ByLowMultiplies(__m128i d16, __m128i s16, __m128i w2)
{
    const __m128i w = _mm_srli_epi16(w2, 1);
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(s16, w), _mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(256), w)));
    return _mm_srli_epi16(sum, 8);
}

// Two pixels as eight 16-bit lanes: (s * w + d * (256 - w)) >> 8 per lane, given w2 = 2 * w.
// The same value is d + floor((s - d) * w / 256), one signed high multiply:
// ((s - d) << 7) * (2 * w) >> 16, both factors inside 16 bits.
inline __m128i Lerp16(__m128i d16, __m128i s16, __m128i w2)
{
#if defined(__wasm_simd128__)
    return Lerp16ByLowMultiplies(d16, s16, w2);
#else
    return _mm_add_epi16(d16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(s16, d16), 7), w2));
#endif
}

// Four pixels mixed with per-pixel weights w32 (one 32-bit lane each, 0 ... 256); alpha of d kept.
inline __m128i LerpQuad(__m128i d, __m128i s, __m128i w32)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i w2 = _mm_slli_epi32(w32, 1);
    const __m128i pair = _mm_or_si128(w2, _mm_slli_epi32(w2, 16));
    const __m128i wLo = _mm_and_si128(_mm_unpacklo_epi32(pair, pair), colourLanes);
    const __m128i wHi = _mm_and_si128(_mm_unpackhi_epi32(pair, pair), colourLanes);
    const __m128i lo = Lerp16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), wLo);
    const __m128i hi = Lerp16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), wHi);
    return _mm_packus_epi16(lo, hi);
}

// d[0 ... 3] mixed with s at weight 255: (255 s + d) >> 8 = 256 s - (s - d) >> 8, which is s, less
// one where d < s; alpha of d kept.
inline void OpaqueFour(uint32_t* d, __m128i sv)
{
    const __m128i dv = Load(d);
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(kAlphaMask));
    const __m128i below = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_max_epu8(dv, sv), dv), _mm_set1_epi8(1));
    const __m128i mixed = _mm_sub_epi8(sv, below);
    Store(d, _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, dv)));
}

// The weights max(a - bias, 0) of four pixels (bias in every lane).
inline __m128i AlphaWeights(__m128i sv, __m128i bias)
{
    return _mm_subs_epu16(_mm_srli_epi32(sv, 24), bias);
}

// d[0 ... 3] mixed with s by each pixel's weight max(a - bias, 0) (bias in every lane).
inline void BlendAlphaFour(uint32_t* d, __m128i sv, __m128i bias)
{
    const __m128i w = AlphaWeights(sv, bias);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(w, _mm_setzero_si128())) == 0xFFFF) return;  // four transparent pixels
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(w, _mm_set1_epi32(255))) == 0xFFFF) return OpaqueFour(d, sv);
    Store(d, LerpQuad(Load(d), sv, w));
}

// d[0 ... 7] likewise, eight weights tested at once: runs of transparent or opaque pixels are
// passed or copied eight at a time.
inline void BlendAlphaEight(uint32_t* d, __m128i s0, __m128i s1, __m128i bias)
{
    const __m128i w0 = AlphaWeights(s0, bias), w1 = AlphaWeights(s1, bias);
    const __m128i w = _mm_packs_epi32(w0, w1);  // 0 ... 255 in eight 16-bit lanes
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(w, _mm_setzero_si128())) == 0xFFFF) return;
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(w, _mm_set1_epi16(255))) == 0xFFFF) {
        OpaqueFour(d, s0);
        OpaqueFour(d + 4, s1);
        return;
    }
    Store(d, LerpQuad(Load(d), s0, w0));
    Store(d + 4, LerpQuad(Load(d + 4), s1, w1));
}

// d[0 ... 3] mixed with s at the constant level L (lanes weighted 2L, alpha lanes 0).
inline void BlendConstFour(uint32_t* d, __m128i sv, __m128i w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i dv = Load(d);
    const __m128i lo = Lerp16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), w);
    const __m128i hi = Lerp16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), w);
    Store(d, _mm_packus_epi16(lo, hi));
}

// d[0 ... 3] = s mixed at the constant level into black (lanes weighted 2L, alpha lanes 0): each
// channel (s * L) >> 8, alpha 0. The destination is not read.
inline void OverBlackFour(uint32_t* d, __m128i sv, __m128i w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Lerp16(zero, _mm_unpacklo_epi8(sv, zero), w);
    const __m128i hi = Lerp16(zero, _mm_unpackhi_epi8(sv, zero), w);
    Store(d, _mm_packus_epi16(lo, hi));
}

// The 16-bit weights of a constant level (0 ... 256) for Lerp16.
inline __m128i LevelWeights(uint32_t level)
{
    const int16_t l2 = static_cast<int16_t>(2 * level);
    return _mm_setr_epi16(l2, l2, l2, 0, l2, l2, l2, 0);
}

// Per channel (d + s) >> 1 of four pixels, alpha of d kept.
inline __m128i HalfOf(__m128i dv, __m128i sv)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(kAlphaMask));
    __m128i avg = _mm_add_epi8(_mm_and_si128(dv, sv),
                               _mm_and_si128(_mm_srli_epi32(_mm_xor_si128(dv, sv), 1), _mm_set1_epi8(0x7F)));
    return _mm_or_si128(_mm_andnot_si128(alpha, avg), _mm_and_si128(alpha, dv));
}

// d[0 ... 3] = per channel (d + s) >> 1, alpha of d kept.
inline void HalfFour(uint32_t* d, __m128i sv)
{
    Store(d, HalfOf(Load(d), sv));
}

// d[0 ... 3] = s where s does not match the key k (the key in every lane), whole words.
inline void KeyedFour(uint32_t* d, __m128i s, __m128i k)
{
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(s, k), _mm_set1_epi32(static_cast<int32_t>(kColourMask)));
    const __m128i take = _mm_cmpeq_epi32(same, _mm_setzero_si128());  // no channel equal to the key's
    Store(d, _mm_or_si128(_mm_and_si128(take, s), _mm_andnot_si128(take, Load(d))));
}

}  // namespace sse
#endif

inline void FillRow(uint32_t* d, int32_t n, uint32_t colour)
{
    int32_t i = 0;
#if VELUM_SSE2
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0; ++i) d[i] = colour;
    const __m128i c = _mm_set1_epi32(static_cast<int32_t>(colour));
    for (; i + 16 <= n; i += 16) {
        __m128i* a = reinterpret_cast<__m128i*>(d + i);  // aligned from here on
        _mm_store_si128(a, c);
        _mm_store_si128(a + 1, c);
        _mm_store_si128(a + 2, c);
        _mm_store_si128(a + 3, c);
    }
#endif
    for (; i < n; ++i) d[i] = colour;
}

inline void BlendHalfRow(uint32_t* d, const uint32_t* s, int32_t n)
{
    int32_t i = 0;
#if VELUM_SSE2
    for (; i + 4 <= n; i += 4) sse::HalfFour(d + i, sse::Load(s + i));
#endif
    for (; i < n; ++i) d[i] = Half(d[i], s[i]);
}

// Level 128 weighs both sides alike: (d * 128 + s * 128) >> 8 is the average (d + s) >> 1, which
// needs no widening to 16 bits.
constexpr uint32_t kHalfLevel = 128;

// Constant-level blend: each channel (d * (256 - L) + s * L) >> 8, L in 0 ... 255.
inline void BlendConstRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t level)
{
    if (level == kHalfLevel) return BlendHalfRow(d, s, n);
    int32_t i = 0;
#if VELUM_SSE2
    const __m128i w = sse::LevelWeights(level);
    for (; i + 4 <= n; i += 4) sse::BlendConstFour(d + i, sse::Load(s + i), w);
#endif
    for (; i < n; ++i) d[i] = Lerp(d[i], s[i], level);
}

// A constant-level blend into black pixels of alpha 0, which are not read: Lerp(0, s, L).
inline void BlendConstOverBlackRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t level)
{
    int32_t i = 0;
#if VELUM_SSE2
    const __m128i w = sse::LevelWeights(level);
    for (; i + 4 <= n; i += 4) sse::OverBlackFour(d + i, sse::Load(s + i), w);
#endif
    for (; i < n; ++i) d[i] = Lerp(0, s[i], level);
}

// A constant-level blend whose result is written back over its source as well: d mixed with s,
// then s = d, whole words.
inline void BlendConstBackRow(uint32_t* d, uint32_t* s, int32_t n, uint32_t level)
{
    int32_t i = 0;
#if VELUM_SSE2
    if (level == kHalfLevel) {
        for (; i + 4 <= n; i += 4) {
            const __m128i v = sse::HalfOf(sse::Load(d + i), sse::Load(s + i));
            sse::Store(d + i, v);
            sse::Store(s + i, v);
        }
    } else {
        const __m128i w = sse::LevelWeights(level);
        for (; i + 4 <= n; i += 4) {
            sse::BlendConstFour(d + i, sse::Load(s + i), w);
            sse::Store(s + i, sse::Load(d + i));
        }
    }
#endif
    for (; i < n; ++i) s[i] = d[i] = Lerp(d[i], s[i], level);
}

// Two constant-level blends in turn, of a and then of b, in one pass: d stays unpacked between them
// (each mix lies between its two inputs, so no byte overflows).
inline void BlendConstTwiceRow(uint32_t* d, const uint32_t* a, const uint32_t* b, int32_t n, uint32_t level)
{
    int32_t i = 0;
#if VELUM_SSE2
    const __m128i w = sse::LevelWeights(level), zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = sse::Load(d + i), av = sse::Load(a + i), bv = sse::Load(b + i);
        const __m128i lo = sse::Lerp16(sse::Lerp16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(av, zero), w),
                                       _mm_unpacklo_epi8(bv, zero), w);
        const __m128i hi = sse::Lerp16(sse::Lerp16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(av, zero), w),
                                       _mm_unpackhi_epi8(bv, zero), w);
        sse::Store(d + i, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = Lerp(Lerp(d[i], a[i], level), b[i], level);
}

// Per-pixel-alpha blend: weight max(a - bias, 0), a the source's alpha byte.
inline void BlendAlphaRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t bias)
{
    int32_t i = 0;
#if VELUM_SSE2
    const __m128i b = _mm_set1_epi32(static_cast<int32_t>(bias));
    for (; i + 8 <= n; i += 8) sse::BlendAlphaEight(d + i, sse::Load(s + i), sse::Load(s + i + 4), b);
    for (; i + 4 <= n; i += 4) sse::BlendAlphaFour(d + i, sse::Load(s + i), b);
#endif
    for (; i < n; ++i) d[i] = Lerp(d[i], s[i], AlphaWeight(s[i], bias));
}

// The grey of a pixel: each channel (blue + green + red) / 3, alpha kept.
inline uint32_t Grey(uint32_t p)
{
    const uint32_t g = ((p & 0xFFu) + ((p >> 8) & 0xFFu) + ((p >> 16) & 0xFFu)) / 3;
    return (p & kAlphaMask) | (g * 0x010101u);
}

#if VELUM_SSE2
namespace sse {

// Grey of four pixels. Blue + green and red lie side by side in the 16-bit halves of each word and
// one multiply-add sums them (at most 765); sum / 3 = (sum * 21846) >> 16 for every sum below 32768.
// The grey g, put in both halves, times 0x0101 and 1 gives the three channel bytes.
inline __m128i GreyFour(__m128i v)
{
    const __m128i blueGreenRed = _mm_add_epi32(_mm_and_si128(v, _mm_set1_epi32(0x00FF00FF)),
                                               _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xFF)));
#if defined(__wasm_simd128__)
    // The sum fills its 32-bit lane alone: one low multiply and a shift, not the two widening multiplies and the
    // shuffle of a 16-bit high multiply.
    const __m128i g = reinterpret_cast<__m128i>(
        wasm_u32x4_shr(wasm_i32x4_mul(reinterpret_cast<v128_t>(_mm_madd_epi16(blueGreenRed, _mm_set1_epi16(1))),
                                      wasm_i32x4_splat(21846)),
                       16));
#else
    const __m128i g = _mm_mulhi_epu16(_mm_madd_epi16(blueGreenRed, _mm_set1_epi16(1)), _mm_set1_epi32(21846));
#endif
    const __m128i grey = _mm_mullo_epi16(_mm_or_si128(g, _mm_slli_epi32(g, 16)), _mm_set1_epi32(0x00010101));
    return _mm_or_si128(grey, _mm_and_si128(v, _mm_set1_epi32(static_cast<int32_t>(kAlphaMask))));
}

}  // namespace sse
#endif

// Grey in place.
inline void GreyRow(uint32_t* p, int32_t n)
{
    int32_t i = 0;
#if VELUM_SSE2
    for (; i + 4 <= n; i += 4) sse::Store(p + i, sse::GreyFour(sse::Load(p + i)));
#endif
    for (; i < n; ++i) p[i] = Grey(p[i]);
}

// Each pixel mixed with its own grey at weight w (0 ... 256: 256 is the grey itself) into out, and
// replaced by its grey: what a copy to out, GreyRow and a constant-level blend of the grey give.
inline void GreyMixRow(uint32_t* p, uint32_t* out, int32_t n, uint32_t w)
{
    int32_t i = 0;
#if VELUM_SSE2
    const __m128i weights = sse::LevelWeights(w);
    const __m128i zero = _mm_setzero_si128();
    if (w == 256)  // the grey itself, with the pixel's alpha
        for (; i + 4 <= n; i += 4) {
            const __m128i g = sse::GreyFour(sse::Load(p + i));
            sse::Store(p + i, g);
            sse::Store(out + i, g);
        }
    for (; i + 4 <= n; i += 4) {
        const __m128i v = sse::Load(p + i);
        const __m128i g = sse::GreyFour(v);
        sse::Store(p + i, g);
        const __m128i lo = sse::Lerp16(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(g, zero), weights);
        const __m128i hi = sse::Lerp16(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(g, zero), weights);
        sse::Store(out + i, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t g = Grey(p[i]);
        out[i] = Lerp(p[i], g, w);
        p[i] = g;
    }
}

// The range test of ReplaceRange: per channel lo < v <= hi for blue, green and red alike, the
// bounds packed as a pixel's bytes.
inline bool InRange(uint32_t p, uint32_t lo, uint32_t hi)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = (p >> shift) & 0xFFu;
        if (v <= ((lo >> shift) & 0xFFu) || v > ((hi >> shift) & 0xFFu)) return false;
    }
    return true;
}

// True when no pixel can be inside the range: some channel has hi <= lo.
inline bool RangeIsEmpty(uint32_t lo, uint32_t hi)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (((hi >> shift) & 0xFFu) <= ((lo >> shift) & 0xFFu)) return true;
    return false;
}

#if VELUM_SSE2
namespace sse {

// The range test four words at a time, for a range that is not empty. Per byte lo < v <= hi is
// v - (lo + 1) <= hi - lo - 1 unsigned (below lo + 1 the difference wraps above 255 - lo - 1 >=
// hi - lo - 1), so the saturating difference of the two is 0; the alpha bytes compare against 0 and
// 255 and always pass. A word is inside when all four bytes are.
class RangeFour {
public:
    RangeFour(uint32_t lo, uint32_t hi)
        : first(_mm_set1_epi32(static_cast<int32_t>((lo + 0x010101u) & kColourMask))),
          span(_mm_set1_epi32(static_cast<int32_t>(kAlphaMask | ((hi - lo - 0x010101u) & kColourMask))))
    { }
    // All ones in each word inside the range.
    __m128i Inside(__m128i v) const
    {
        return _mm_cmpeq_epi32(_mm_subs_epu8(_mm_sub_epi8(v, first), span), _mm_setzero_si128());
    }

private:
    __m128i first, span;
};

}  // namespace sse
#endif

// Copies the source pixels that do not match the key, whole words.
inline void KeyedRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key)
{
    int32_t i = 0;
#if VELUM_SSE2
    const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
    for (; i + 4 <= n; i += 4) sse::KeyedFour(d + i, sse::Load(s + i), k);
#endif
    for (; i < n; ++i)
        if (!MatchesKey(s[i], key)) d[i] = s[i];
}

// Copies the source word where the mask's red channel is below the level.
inline void WipeRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n, uint32_t level)
{
    int32_t i = 0;
#if VELUM_SSE2
    const __m128i l = _mm_set1_epi32(static_cast<int32_t>(level));
    const __m128i byte = _mm_set1_epi32(0xFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i red = _mm_and_si128(_mm_srli_epi32(sse::Load(m + i), 16), byte);
        const __m128i take = _mm_cmplt_epi32(red, l);
        const __m128i dv = sse::Load(d + i);
        sse::Store(d + i, _mm_or_si128(_mm_and_si128(take, sse::Load(s + i)), _mm_andnot_si128(take, dv)));
    }
#endif
    for (; i < n; ++i)
        if (((m[i] >> 16) & 0xFFu) < level) d[i] = s[i];
}

// Blend with the weight looked up by the mask's red channel.
inline void BlendByMaskRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n, const uint16_t* weightOfRed)
{
    int32_t i = 0;
#if VELUM_SSE2
    for (; i + 4 <= n; i += 4) {
        const __m128i w = _mm_setr_epi32(weightOfRed[(m[i] >> 16) & 0xFF], weightOfRed[(m[i + 1] >> 16) & 0xFF],
                                         weightOfRed[(m[i + 2] >> 16) & 0xFF], weightOfRed[(m[i + 3] >> 16) & 0xFF]);
        sse::Store(d + i, sse::LerpQuad(sse::Load(d + i), sse::Load(s + i), w));
    }
#endif
    for (; i < n; ++i) d[i] = Lerp(d[i], s[i], weightOfRed[(m[i] >> 16) & 0xFF]);
}

}  // namespace imaging
