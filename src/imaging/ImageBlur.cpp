// Image box blurs: running window sums divided through the division tables.
#include "imaging/DivisionTables.h"
#include "imaging/Image.h"
#include "imaging/PixelKernels.h"
#include "imaging/Placement.h"

#include <algorithm>

namespace {

// The divisor of a radius: its table's multiplier and how to read it.
struct Divisor {
    uint64_t multiplier = 0;  // entry s of the table is (s * multiplier) >> 32
    int32_t index = 0;        // the table: the divisor itself
    int32_t last = 0;         // last entry of the table
    int32_t radius = 0;
    bool clamp = false;  // window sums may fall outside the table
};

// Radius byte r >= 3: table 2r, capped at 255. From r = 128 the window of 2r samples can sum past
// the end of table 255, and a blur into its own source can drive sums below 0: both clamp.
// False when there is nothing to blur: an image without pixels or a table not built.
bool ChooseDivisor(const Image& dst, const Image& src, const DivisionTables& tables, int32_t r, Divisor& d)
{
    const int index = std::min(2 * r, 255);
    d.multiplier = tables.Multiplier(index);
    d.index = index;
    d.last = 256 * index - 1;
    d.radius = r;
    d.clamp = r >= 128 || &src == &dst;
    return tables.Built(index) && dst.IsUsable() && src.IsUsable();
}

// The low byte of the table entry of a window sum.
template <bool Clamp>
inline uint32_t Divide(const Divisor& d, int64_t sum)
{
    if (Clamp) sum = std::clamp<int64_t>(sum, 0, d.last);
    return static_cast<uint32_t>((static_cast<uint64_t>(sum) * d.multiplier) >> 32) & 0xFFu;
}

#if VELUM_SSE2
// The table entries of the four window sums of one pixel (blue, green, red, alpha) in four 32-bit
// lanes: two sums at a time times the multiplier, the high halves kept. The multiplier fits 32 bits
// for every table but table 1, which no radius selects (the index is 6 or more).
template <bool Clamp>
inline __m128i DivideLanes(const Divisor& d, __m128i sums)
{
    if (Clamp) {
        // 0 <= sum <= last, lane by lane, without the 32-bit minimum and maximum of later sets.
        const __m128i last = _mm_set1_epi32(d.last);
        sums = _mm_andnot_si128(_mm_srai_epi32(sums, 31), sums);
        const __m128i over = _mm_cmpgt_epi32(sums, last);
        sums = _mm_or_si128(_mm_and_si128(over, last), _mm_andnot_si128(over, sums));
    }
#if defined(__wasm_simd128__)
    // WebAssembly widens lanes 0, 1 and lanes 2, 3 as they stand; the high halves gathered in one shuffle.
    const v128_t lanes = reinterpret_cast<v128_t>(sums), m = wasm_i32x4_splat(static_cast<int32_t>(d.multiplier));
    return reinterpret_cast<__m128i>(
        wasm_i32x4_shuffle(wasm_u64x2_extmul_low_u32x4(lanes, m), wasm_u64x2_extmul_high_u32x4(lanes, m), 1, 3, 5, 7));
#else
    const __m128i m = _mm_set1_epi32(static_cast<int32_t>(d.multiplier));
    const __m128i blueRed = _mm_srli_epi64(_mm_mul_epu32(sums, m), 32);
    const __m128i greenAlpha = _mm_mul_epu32(_mm_srli_si128(sums, 4), m);
    return _mm_or_si128(blueRed, _mm_andnot_si128(_mm_set_epi32(0, -1, 0, -1), greenAlpha));
#endif
}

// The same as the pixel word they make.
template <bool Clamp>
inline uint32_t DivideFour(const Divisor& d, __m128i sums)
{
    const __m128i q = DivideLanes<Clamp>(d, sums);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128())));
}
#endif

// The table entries of the four window sums of one pixel (blue, green, red, alpha) as a pixel word.
template <bool Clamp>
inline uint32_t Quotients(const Divisor& d, const int32_t sums[4])
{
#if VELUM_SSE2
    return DivideFour<Clamp>(d, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums)));
#else
    return Divide<Clamp>(d, sums[3]) << 24 | Divide<Clamp>(d, sums[2]) << 16 | Divide<Clamp>(d, sums[1]) << 8 |
        Divide<Clamp>(d, sums[0]);
#endif
}

// ---- Vertical: columns in groups, the group's sums kept per column while the rows go down.

constexpr int kGroup = 64;

// The window sums of a group of columns in 32-bit lanes, four per pixel (blue, green, red, alpha).
template <bool Clamp>
struct WideSums {
    using Sum = int32_t;

    // sums[4k + c] += channel c of add1[k] + add2[k] - sub1[k] - sub2[k], for k < n.
    static void Accumulate(Sum* sums, const uint32_t* add1, const uint32_t* add2, const uint32_t* sub1,
                           const uint32_t* sub2, int32_t n)
    {
        int32_t k = 0;
#if VELUM_SSE2
        const __m128i zero = _mm_setzero_si128();
        for (; k + 4 <= n; k += 4) {
            const auto widen = [&](const uint32_t* p, bool high) {
                const __m128i v = imaging::sse::Load(p + k);
                return high ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero);
            };
            for (int half = 0; half < 2; ++half) {
                const __m128i delta = _mm_sub_epi16(_mm_add_epi16(widen(add1, half), widen(add2, half)),
                                                    _mm_add_epi16(widen(sub1, half), widen(sub2, half)));
                const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(delta, delta), 16);
                const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(delta, delta), 16);
                __m128i* s = reinterpret_cast<__m128i*>(sums + 4 * (k + 2 * half));
                _mm_store_si128(s, _mm_add_epi32(_mm_load_si128(s), lo));
                _mm_store_si128(s + 1, _mm_add_epi32(_mm_load_si128(s + 1), hi));
            }
        }
#endif
        for (; k < n; ++k)
            for (int c = 0; c < 4; ++c) {
                const int shift = 8 * c;
                sums[4 * k + c] += static_cast<int32_t>(((add1[k] >> shift) & 0xFF) + ((add2[k] >> shift) & 0xFF)) -
                    static_cast<int32_t>(((sub1[k] >> shift) & 0xFF) + ((sub2[k] >> shift) & 0xFF));
            }
    }

    // The window leaves out its centre: the sums hold the 2r samples around it.
    static constexpr bool kHoldsCentre = false;
    // The far sample and the former centre enter; the new centre and the oldest sample leave.
    static void Step(Sum* sums, const uint32_t* far, const uint32_t* formerCentre, const uint32_t* centre,
                     const uint32_t* oldest, int32_t n)
    {
        Accumulate(sums, far, formerCentre, centre, oldest, n);
    }

    // d[k] takes the quotients of its sums as colour, its own alpha kept, for k < n.
    void Store(uint32_t* d, const Sum* sums, const uint32_t*, int32_t n) const
    {
        int32_t k = 0;
#if VELUM_SSE2
        const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(imaging::kAlphaMask));
        for (; k + 4 <= n; k += 4) {  // four pixels' quotients packed into one vector
            const __m128i* s = reinterpret_cast<const __m128i*>(sums + 4 * k);
            const __m128i q =
                _mm_packus_epi16(_mm_packs_epi32(DivideLanes<Clamp>(div, s[0]), DivideLanes<Clamp>(div, s[1])),
                                 _mm_packs_epi32(DivideLanes<Clamp>(div, s[2]), DivideLanes<Clamp>(div, s[3])));
            const __m128i old = imaging::sse::Load(d + k);
            imaging::sse::Store(d + k, _mm_or_si128(_mm_andnot_si128(alpha, q), _mm_and_si128(alpha, old)));
        }
#endif
        for (; k < n; ++k)
            d[k] = (d[k] & imaging::kAlphaMask) | (Quotients<Clamp>(div, sums + 4 * k) & imaging::kColourMask);
    }

    const Divisor& div;
};

#if VELUM_SSE2
// Without the clamp (radius r below 128, source and destination apart) the sum of the whole window
// of 2r + 1 samples, centre included, is at most 255 * 255 < 2^16: the sums fit 16-bit lanes, two
// pixels to a vector, and move by one sample entering and one leaving; the centre comes off as the
// quotient is taken. The table entry s / 2r is (s >> 1) / r, and for every dividend below 2^15 that
// is one high multiply by m = ceil(2^(15 + l) / r) and a shift by l - 1, where 2^(l - 1) < r <= 2^l:
// m * r exceeds 2^(15 + l) by less than r <= 2^l.
struct NarrowSums {
    using Sum = uint16_t;
    static constexpr bool kHoldsCentre = true;

    explicit NarrowSums(const Divisor& d)
    {
        int32_t l = 0;
        while ((1 << l) < d.radius) ++l;
        multiplier = _mm_set1_epi16(static_cast<int16_t>(((1u << (15 + l)) + d.radius - 1) / d.radius));
        shift = _mm_cvtsi32_si128(l - 1);
#if defined(__wasm_simd128__)
        productShift = 15 + l;
#endif
    }

    static void Accumulate(Sum* sums, const uint32_t* add, const uint32_t* sub, int32_t n)
    {
        const __m128i zero = _mm_setzero_si128();
        int32_t k = 0;
#if defined(__wasm_simd128__)
        // The bytes widened by WebAssembly's own extensions: the unpacks with zero would be shuffles.
        for (; k + 4 <= n; k += 4) {
            const v128_t a = wasm_v128_load(add + k), b = wasm_v128_load(sub + k);
            v128_t* s = reinterpret_cast<v128_t*>(sums + 4 * k);
            s[0] = wasm_i16x8_add(s[0], wasm_i16x8_sub(wasm_u16x8_extend_low_u8x16(a), wasm_u16x8_extend_low_u8x16(b)));
            s[1] =
                wasm_i16x8_add(s[1], wasm_i16x8_sub(wasm_u16x8_extend_high_u8x16(a), wasm_u16x8_extend_high_u8x16(b)));
        }
#endif
        for (; k + 4 <= n; k += 4) {
            const __m128i a = imaging::sse::Load(add + k), b = imaging::sse::Load(sub + k);
            __m128i* s = reinterpret_cast<__m128i*>(sums + 4 * k);
            _mm_store_si128(s,
                            _mm_add_epi16(_mm_load_si128(s),
                                          _mm_sub_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero))));
            _mm_store_si128(s + 1,
                            _mm_add_epi16(_mm_load_si128(s + 1),
                                          _mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero))));
        }
        for (; k < n; ++k)
            for (int c = 0; c < 4; ++c)
                sums[4 * k + c] =
                    static_cast<Sum>(sums[4 * k + c] + ((add[k] >> (8 * c)) & 0xFF) - ((sub[k] >> (8 * c)) & 0xFF));
    }
    static void Accumulate(Sum* sums, const uint32_t* add, const uint32_t*, const uint32_t* sub, const uint32_t*,
                           int32_t n)
    {
        Accumulate(sums, add, sub, n);
    }
    static void Step(Sum* sums, const uint32_t* far, const uint32_t*, const uint32_t*, const uint32_t* oldest,
                     int32_t n)
    {
        Accumulate(sums, far, oldest, n);
    }

    void Store(uint32_t* d, const Sum* sums, const uint32_t* centre, int32_t n) const
    {
        const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(imaging::kAlphaMask)), zero = _mm_setzero_si128();
        const auto quotients = [&](__m128i s, __m128i centreBytes) {
            const __m128i around = _mm_sub_epi16(s, _mm_unpacklo_epi8(centreBytes, zero));
            return _mm_srl_epi16(_mm_mulhi_epu16(_mm_srli_epi16(around, 1), multiplier), shift);
        };
        int32_t k = 0;
#if defined(__wasm_simd128__)
        // The high multiply as WebAssembly's widening multiplies, its shift and the one after it as one shift of
        // the 32-bit products: no shuffle to gather the high halves.
        const v128_t m = reinterpret_cast<v128_t>(multiplier), keep = reinterpret_cast<v128_t>(alpha);
        const auto wasmQuotients = [&](v128_t s, v128_t centreBytes) {
            const v128_t half = wasm_u16x8_shr(wasm_i16x8_sub(s, centreBytes), 1);
            return wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(wasm_u32x4_extmul_low_u16x8(half, m), productShift),
                                           wasm_u32x4_shr(wasm_u32x4_extmul_high_u16x8(half, m), productShift));
        };
        for (; k + 4 <= n; k += 4) {
            const v128_t* s = reinterpret_cast<const v128_t*>(sums + 4 * k);
            const v128_t c = wasm_v128_load(centre + k);
            const v128_t q = wasm_u8x16_narrow_i16x8(wasmQuotients(s[0], wasm_u16x8_extend_low_u8x16(c)),
                                                     wasmQuotients(s[1], wasm_u16x8_extend_high_u8x16(c)));
            wasm_v128_store(d + k, wasm_v128_bitselect(wasm_v128_load(d + k), q, keep));
        }
#endif
        for (; k + 4 <= n; k += 4) {
            const __m128i* s = reinterpret_cast<const __m128i*>(sums + 4 * k);
            const __m128i c = imaging::sse::Load(centre + k);
            const __m128i q = _mm_packus_epi16(quotients(s[0], c), quotients(s[1], _mm_unpackhi_epi64(c, c)));
            const __m128i old = imaging::sse::Load(d + k);
            imaging::sse::Store(d + k, _mm_or_si128(_mm_andnot_si128(alpha, q), _mm_and_si128(alpha, old)));
        }
        for (; k < n; ++k) {
            const __m128i q = quotients(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sums + 4 * k)),
                                        _mm_cvtsi32_si128(static_cast<int32_t>(centre[k])));
            const auto word = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
            d[k] = (d[k] & imaging::kAlphaMask) | (word & imaging::kColourMask);
        }
    }

    __m128i multiplier, shift;
#if defined(__wasm_simd128__)
    int32_t productShift;  // the high multiply's 16 and the shift after it
#endif
};
#endif

template <class Sums>
void BlurColumns(Image& dst, const Image& src, const Divisor& div, const imaging::Placement& p, int64_t y,
                 const Sums& out)
{
    using Sum = typename Sums::Sum;
    const int32_t r = div.radius;
    const int64_t sh = src.height;
    alignas(16) Sum sums[4 * kGroup];
    const uint32_t zeros[kGroup] = {};  // rows outside the source read as zero
    // Columns are blurred one after the other. Side by side in groups they give the same result, except
    // for an image blurred into itself at another column: there a column reads columns that others
    // write, so each must be done before the next one starts.
    const int32_t group = &src == &dst && p.sx != p.dx ? 1 : kGroup;
    for (int32_t c0 = 0; c0 < p.columns; c0 += group) {
        const int32_t n = std::min(group, p.columns - c0);
        const uint32_t* column = src.pixels.get() + p.sx + c0;
        const auto row = [&](int64_t q) { return q >= 0 && q < sh ? column + q * src.width : zeros; };
        int64_t centre = p.dy - y;  // source row of the first output row
        std::fill(sums, sums + 4 * n, Sum{0});
        for (int64_t q = std::max<int64_t>(centre - r, 0); q <= std::min<int64_t>(centre + r, sh - 1); ++q)
            if (q != centre || Sums::kHoldsCentre) Sums::Accumulate(sums, row(q), zeros, zeros, zeros, n);
        uint32_t* d = dst.pixels.get() + dst.rowOffsets[p.dy] + p.dx + c0;
        for (int32_t j = 0; j < p.rows; ++j, ++centre, d += dst.width) {
            if (j > 0) Sums::Step(sums, row(centre + r), row(centre - 1), row(centre), row(centre - r - 1), n);
            out.Store(d, sums, row(centre), n);
        }
    }
}

// ---- Horizontal: one row at a time, the four sums of blue, green, red and alpha moved along.

#if VELUM_SSE2
// The window's four channel sums in four 32-bit lanes.
class WindowSum {
public:
    void Add(uint32_t p) { sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(Bytes(p, 0), _mm_setzero_si128())); }
    // Two samples enter and two leave.
    void Move(uint32_t in1, uint32_t in2, uint32_t out1, uint32_t out2)
    {
        const __m128i both = _mm_sub_epi16(Bytes(in1, in2), Bytes(out1, out2));
        const __m128i delta = _mm_add_epi16(both, _mm_srli_si128(both, 8));
        sum = _mm_add_epi32(sum, _mm_srai_epi32(_mm_unpacklo_epi16(delta, delta), 16));
    }
    void Lanes(int32_t lanes[4]) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sum); }
    template <bool Clamp>
    uint32_t Divided(const Divisor& d) const
    {
        return DivideFour<Clamp>(d, sum);
    }

private:
    // Pixels a and b as eight 16-bit lanes.
    static __m128i Bytes(uint32_t a, uint32_t b)
    {
        const __m128i ab =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(a)), _mm_cvtsi32_si128(static_cast<int32_t>(b)));
        return _mm_unpacklo_epi8(ab, _mm_setzero_si128());
    }
    __m128i sum = _mm_setzero_si128();
};
#else
// The window's sums, blue and red (green and alpha) sharing one 64-bit word.
class WindowSum {
public:
    void Add(uint32_t p)
    {
        rb += BlueRed(p);
        ga += GreenAlpha(p);
    }
    void Move(uint32_t in1, uint32_t in2, uint32_t out1, uint32_t out2)
    {
        rb = rb + BlueRed(in1) + BlueRed(in2) - BlueRed(out1) - BlueRed(out2);
        ga = ga + GreenAlpha(in1) + GreenAlpha(in2) - GreenAlpha(out1) - GreenAlpha(out2);
    }
    void Lanes(int32_t lanes[4]) const
    {
        lanes[0] = static_cast<int32_t>(static_cast<uint32_t>(rb));
        lanes[1] = static_cast<int32_t>(static_cast<uint32_t>(ga));
        lanes[2] = static_cast<int32_t>(static_cast<uint32_t>(rb >> 32));
        lanes[3] = static_cast<int32_t>(static_cast<uint32_t>(ga >> 32));
    }
    template <bool Clamp>
    uint32_t Divided(const Divisor& d) const
    {
        int32_t lanes[4];
        Lanes(lanes);
        return Quotients<Clamp>(d, lanes);
    }

private:
    static uint64_t BlueRed(uint32_t p) { return (p & 0xFFu) | (static_cast<uint64_t>(p & 0xFF0000u) << 16); }
    static uint64_t GreenAlpha(uint32_t p) { return ((p >> 8) & 0xFFu) | (static_cast<uint64_t>(p >> 24) << 32); }
    uint64_t rb = 0, ga = 0;
};
#endif

// Calls out(d, blurredColour, blurredAlpha) for every output pixel of the rows.
template <bool Clamp, class Out>
void BlurRows(Image& dst, const Image& src, const Divisor& div, const imaging::Placement& p, int64_t x, Out out)
{
    const int32_t r = div.radius;
    const int64_t sw = src.width;
    const int64_t first = p.dx - x;  // source column of the first output column
    // Output columns i in [inLo, inHi) have all four moving samples inside the source row.
    const int64_t inLo = std::clamp<int64_t>(r + 1 - first, 1, p.columns);
    const int64_t inHi = std::clamp<int64_t>(sw - r - first, inLo, p.columns);
    for (int32_t j = 0; j < p.rows; ++j) {
        const uint32_t* s = src.pixels.get() + src.rowOffsets[p.sy + j];
        uint32_t* d = dst.pixels.get() + dst.rowOffsets[p.dy + j] + p.dx;
        WindowSum sum;
        for (int64_t q = std::max<int64_t>(first - r, 0); q <= std::min<int64_t>(first + r, sw - 1); ++q)
            if (q != first) sum.Add(s[q]);
        const auto emit = [&](int64_t i) {
            const uint32_t blurred = sum.template Divided<Clamp>(div);
            out(d[i], blurred & imaging::kColourMask, blurred >> 24);
        };
        // The far sample and the former centre enter; the new centre and the oldest sample leave.
        const auto run = [&](int64_t from, int64_t to, auto sample) {
            for (int64_t i = from, c = first + from; i < to; ++i, ++c) {
                sum.Move(sample(c + r), sample(c - 1), sample(c), sample(c - r - 1));
                emit(i);
            }
        };
        const auto checked = [&](int64_t q) { return q >= 0 && q < sw ? s[q] : 0u; };
        const auto inside = [&](int64_t q) { return s[q]; };
        emit(0);
        run(1, inLo, checked);
        run(inLo, inHi, inside);
        run(inHi, p.columns, checked);
    }
}

// Runs a horizontal blur with the clamp variant chosen once.
template <class OutFor, class... Args>
void RunRows(Image& dst, const Image& src, const Divisor& div, const imaging::Placement& p, int64_t x, Args... args)
{
    if (div.clamp)
        BlurRows<true>(dst, src, div, p, x, OutFor{args...});
    else
        BlurRows<false>(dst, src, div, p, x, OutFor{args...});
}

struct CopyOut {
    void operator()(uint32_t& d, uint32_t colour, uint32_t a) const
    {
        d = (imaging::Lerp(d, colour, a) & imaging::kColourMask) | (a << 24);
    }
};

struct BlendAlphaOut {
    uint32_t bias;
    void operator()(uint32_t& d, uint32_t colour, uint32_t a) const
    {
        if (a > bias) d = imaging::Lerp(d, colour, a - bias);
    }
};

struct BlendLevelOut {
    uint32_t level;
    void operator()(uint32_t& d, uint32_t colour, uint32_t) const { d = imaging::Lerp(d, colour, level); }
};

// Rows of the source placed at y, columns widened by the radius on both sides. The horizontal
// early test uses the source width without the margin.
bool PlaceRows(const Image& dst, const Image& src, int32_t x, int32_t y, int32_t r, imaging::Placement& p)
{
    if (static_cast<int64_t>(x) + src.width < 0 || x > dst.width) return false;
    const int64_t left = static_cast<int64_t>(x) - r, span = static_cast<int64_t>(src.width) + 2 * r;
    return imaging::Place(dst.width, dst.height, left, y, span, src.height, p);
}

}  // namespace

void Image::BoxBlur(const Image& src, const DivisionTables& tables, int32_t radius, int32_t x, int32_t y)
{
    ClearError();
    const int32_t r = radius & 0xFF;
    if (r < 3) return Copy(src, x, y);
    Divisor div;
    imaging::Placement p;
    // Columns of the source at x; rows widened by the radius above and below.
    const int64_t top = static_cast<int64_t>(y) - r, span = static_cast<int64_t>(src.height) + 2 * r;
    if (!ChooseDivisor(*this, src, tables, r, div) || !imaging::Place(width, height, x, top, src.width, span, p))
        return;
    if (div.clamp)
        BlurColumns(*this, src, div, p, y, WideSums<true>{div});
    else
#if VELUM_SSE2
        BlurColumns(*this, src, div, p, y, NarrowSums(div));
#else
        BlurColumns(*this, src, div, p, y, WideSums<false>{div});
#endif
}

void Image::BoxBlurCopy(const Image& src, const DivisionTables& tables, int32_t radius, int32_t x, int32_t y)
{
    ClearError();
    const int32_t r = radius & 0xFF;
    if (r < 3) return BlendAlpha(src, x, y);
    Divisor div;
    imaging::Placement p;
    if (!ChooseDivisor(*this, src, tables, r, div) || !PlaceRows(*this, src, x, y, r, p)) return;
    RunRows<CopyOut>(*this, src, div, p, x);
}

void Image::BoxBlurBlend(const Image& src, const DivisionTables& tables, int32_t radius, int32_t x, int32_t y,
                         int32_t level)
{
    ClearError();
    const int32_t r = radius & 0xFF;
    if (r < 3) return Blend(src, x, y, level);
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    Divisor div;
    imaging::Placement p;
    if (L == 0 || !ChooseDivisor(*this, src, tables, r, div) || !PlaceRows(*this, src, x, y, r, p)) return;
    if (src.hasAlpha)
        RunRows<BlendAlphaOut>(*this, src, div, p, x, 256 - L);
    else
        RunRows<BlendLevelOut>(*this, src, div, p, x, L);
}
