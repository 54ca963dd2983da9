// GreetzPart: the displacement tables, the distortion pass, the glow and the greeting zoom.
#include "effects/GreetzPart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "effects/GreetingNames.h"
#include "effects/PartMath.h"
#include "imaging/PixelKernels.h"
#include "numeric/Trig.h"

using effects::Single;
using effects::Trunc;

namespace {

constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 200;
constexpr int32_t kSampleColumns = 319;  // the backdrop's last column and row are never sampled
constexpr int32_t kSampleRows = 199;

double Hypot(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

#if VELUM_SSE2
// The pixels at four of the eight 16-bit offsets.
template <int i0, int i1, int i2, int i3>
__m128i Gather(const uint32_t* pixels, __m128i offsets)
{
    const auto at = [&](int offset) { return static_cast<int32_t>(pixels[offset]); };
    return _mm_setr_epi32(at(_mm_extract_epi16(offsets, i0)), at(_mm_extract_epi16(offsets, i1)),
                          at(_mm_extract_epi16(offsets, i2)), at(_mm_extract_epi16(offsets, i3)));
}
#endif

}  // namespace

namespace {

constexpr int32_t W = GreetzPart::kTableWidth, H = GreetzPart::kTableHeight;

// The working values of the table build, laid out in one block so that it is had (or not) at once.
struct WaveBlock {
    static constexpr size_t kColumnA = 0, kColumnB = kColumnA + W + 4 * (H - 1), kColumnC = kColumnB + W + H - 1,
                            kColumnE = kColumnC + W, kRowA = kColumnE + W + H - 1, kRowB = kRowA + W + 8 * (H - 1),
                            kRowC = kRowB + W + H - 1, kRowE = kRowC + W + H - 1, kProducts = (W - 1) * (H - 1) + 1,
                            kColumnD = kRowE + W, kRowD = kColumnD + kProducts, kColumnRing = kRowD + kProducts,
                            kRowRing = kColumnRing + 384, kSize = kRowRing + 385;
};

}  // namespace

GreetzPart::GreetzPart(const Image& fontSheet, const Image& backdrop)
    : backdrop(backdrop), font(fontSheet, 32, 32, 0, 0, -7, 0, 0x000000, GlyphScaling::Nearest)
{
    rowTable.reset(new (std::nothrow) int8_t[kTableWidth * kTableHeight]);
    columnTable.reset(new (std::nothrow) int8_t[kTableWidth * kTableHeight]);
    std::unique_ptr<double[]> work(new (std::nothrow) double[WaveBlock::kSize]);
    if (!rowTable || !columnTable || !work) {
        rowTable.reset();  // not ready: the part must not be drawn
        return;
    }
    // The tables are pure arithmetic: a thread of start-up works them out while the other phases load,
    // and every use waits for it (WaitForTables). Without a thread (a page in a browser has none) they are
    // built here, from the block this function still holds: the thread's copy went with the failed start.
    const std::shared_ptr<double[]> block(std::move(work));
    try {
        builder = std::thread([this, block] { BuildTables(block.get()); });
    } catch (const std::system_error&) {
        BuildTables(block.get());
    }
}

GreetzPart::~GreetzPart()
{
    WaitForTables();
}

void GreetzPart::WaitForTables() const
{
    if (builder.joinable()) builder.join();
}

void GreetzPart::BuildTables(double* block)
{
    // Sums of waves in double precision over single-precision factors, in this order, truncated:
    //   column = 2 sin(0.025 hypot(256 - x, 150 - y / 8)) + sin((x + 4y) a) + sin((x + y) b) + sin(x c)
    //            + sin(xy d) + sin((y - x) a)
    //   row = cos(hypot(384 - x, 274 - y e) / 51) + 2 (cos((x + 8y) f) + cos((x + y) g)) + cos((y - x) h)
    //         + cos(xy i) + cos(x j)
    // A wave whose argument is a whole number takes the same value wherever that number comes back,
    // so each is worked out once per number; the distances repeat on both sides of x = 256 and 384.
    const auto waves = [block](size_t at, int32_t count, int32_t first, auto wave) {
        for (int32_t v = 0; v < count; ++v) block[at + static_cast<size_t>(v)] = wave(v + first);
        return block + at;
    };
    const auto sine = [](float factor) { return [factor](int32_t v) { return numeric::Sin(v * Single(factor)); }; };
    const auto cosine = [](float factor) { return [factor](int32_t v) { return numeric::Cos(v * Single(factor)); }; };
    const double* columnA = waves(WaveBlock::kColumnA, W + 4 * (H - 1), 0, sine(0.014285714f));
    const double* columnB = waves(WaveBlock::kColumnB, W + H - 1, 0, sine(0.01f));
    const double* columnC = waves(WaveBlock::kColumnC, W, 0, sine(0.05f));
    const double* columnE = waves(WaveBlock::kColumnE, W + H - 1, 1 - W, sine(0.014285714f));
    const double* rowA = waves(WaveBlock::kRowA, W + 8 * (H - 1), 0, cosine(0.017543859f));
    const double* rowB = waves(WaveBlock::kRowB, W + H - 1, 0, cosine(0.0072992700f));
    const double* rowC = waves(WaveBlock::kRowC, W + H - 1, 1 - W, cosine(0.018181818f));
    const double* rowE = waves(WaveBlock::kRowE, W, 0, cosine(0.032258064f));
    // The product waves, kept as worked out (NaN: not yet).
    double* columnD = block + WaveBlock::kColumnD;
    double* rowD = block + WaveBlock::kRowD;
    std::fill(columnD, columnD + WaveBlock::kProducts, NAN);
    double* columnRing = block + WaveBlock::kColumnRing;  // per row, by distance in x
    double* rowRing = block + WaveBlock::kRowRing;
    for (int32_t y = 0; y < H; ++y) {
        const double dy = y;
        const double b1 = 150.0 - 0.125 * dy, b2 = 274.0 - Single(0.11111111f) * dy;
        for (int32_t m = 0; m <= 383; ++m)  // |256 - x| for x = 0 ... 639
            columnRing[m] = 2.0 * numeric::Sin(0.025 * Hypot(m, b1));
        for (int32_t m = 0; m <= 384; ++m)  // |384 - x| for x = 0 ... 639
            rowRing[m] = numeric::Cos(Hypot(m, b2) * (1.0 / 51.0));
        for (int32_t x = 0; x < W; ++x) {
            const size_t xy = static_cast<size_t>(x * y);
            if (std::isnan(columnD[xy])) {
                columnD[xy] = numeric::Sin(static_cast<double>(x * y) * Single(0.0005f));
                rowD[xy] = numeric::Cos(static_cast<double>(x * y) * Single(0.00056085252f));
            }
            const double column = columnRing[std::abs(256 - x)] + columnA[x + 4 * y] + columnB[x + y] + columnC[x] +
                columnD[xy] + columnE[y - x + W - 1];
            const double row = rowRing[std::abs(384 - x)] + 2.0 * (rowA[x + 8 * y] + rowB[x + y]) +
                rowC[y - x + W - 1] + rowD[xy] + rowE[x];
            columnTable[y * kTableWidth + x] = static_cast<int8_t>(Trunc(16.0 * column));  // within +-112
            rowTable[y * kTableWidth + x] = static_cast<int8_t>(Trunc(8.0 * row));         // within +-64
        }
    }
}

void GreetzPart::Distort(Image& target, const Image& background, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    DistortInto(target, background, x0, y0, x1, y1, false);
}

// Over black, each pixel without a sample is written black, so the target needs no clear first;
// where the distortion would not reach every pixel, the target is cleared and distorted as usual.
void GreetzPart::DistortInto(Image& target, const Image& background, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             bool overBlack) const
{
    WaitForTables();
    const auto windowFits = [](int32_t x, int32_t y) {
        return x >= 0 && x <= kTableWidth - kFrameWidth && y >= 0 && y <= kTableHeight - kFrameHeight;
    };
    const bool drawn = target.IsUsable() && background.IsUsable() && windowFits(x0, y0) && windowFits(x1, y1);
    if (overBlack && (!drawn || target.width > kFrameWidth || target.height > kFrameHeight)) {
        target.Clear(0x000000);
        overBlack = false;
    }
    if (!drawn) return;
    if (overBlack) target.ClearError();  // as the clear would
    // A backdrop smaller than the frame is sampled only inside itself.
    const int32_t columns = std::min(target.width, kFrameWidth);
    const int32_t rows = std::min(target.height, kFrameHeight);
    const int32_t sampleColumns = std::min(kSampleColumns, background.width);
    const int32_t sampleRows = std::min(kSampleRows, background.height);
    const uint32_t* bg = background.pixels.get();
#if VELUM_SSE2
    // Every offset of a sample inside the backdrop below 2^16 (a backdrop about the frame's size):
    // offsets are worked out in 16-bit lanes.
    const bool narrow = sampleRows > 0 && sampleColumns > 0 && background.width <= 0xFFFF &&
        static_cast<int64_t>(sampleRows - 1) * background.width + sampleColumns - 1 <= 0xFFFF;
#endif
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* d = target.pixels.get() + static_cast<size_t>(y) * target.width;
        const int8_t* rowShift = rowTable.get() + (y0 + y) * kTableWidth + x0;
        const int8_t* columnShift = columnTable.get() + (y1 + y) * kTableWidth + x1;
        int32_t x = 0;
#if VELUM_SSE2
        if (narrow) {
            // Eight pixels at a time: the shifts widened with their sign, the samples inside the
            // backdrop gathered by their 16-bit offsets, the other pixels left as they are.
            const __m128i rowLimit = _mm_set1_epi16(static_cast<int16_t>(sampleRows));
            const __m128i columnLimit = _mm_set1_epi16(static_cast<int16_t>(sampleColumns));
            const __m128i width = _mm_set1_epi16(static_cast<int16_t>(background.width)), below = _mm_set1_epi16(-1);
            const __m128i yv = _mm_set1_epi16(static_cast<int16_t>(y));
            const __m128i steps = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
            const auto widen = [](const int8_t* p) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
                return _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
            };
            for (; x + 8 <= columns; x += 8) {
                const __m128i r = _mm_add_epi16(yv, widen(rowShift + x));
                const __m128i k = _mm_add_epi16(_mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(x)), steps),
                                                widen(columnShift + x));
                const __m128i inside =
                    _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(r, below), _mm_cmplt_epi16(r, rowLimit)),
                                  _mm_and_si128(_mm_cmpgt_epi16(k, below), _mm_cmplt_epi16(k, columnLimit)));
                const int insideMask = _mm_movemask_epi8(inside);
                if (insideMask == 0) {
                    if (overBlack) {
                        imaging::sse::Store(d + x, _mm_setzero_si128());
                        imaging::sse::Store(d + x + 4, _mm_setzero_si128());
                    }
                    continue;
                }
                const __m128i at = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(r, width), k), inside);
                const __m128i low = Gather<0, 1, 2, 3>(bg, at), high = Gather<4, 5, 6, 7>(bg, at);
                if (insideMask == 0xFFFF) {  // all eight inside: the samples replace the pixels
                    imaging::sse::Store(d + x, low);
                    imaging::sse::Store(d + x + 4, high);
                    continue;
                }
                const auto put = [](uint32_t* at, __m128i take, __m128i sample) {
                    imaging::sse::Store(
                        at, _mm_or_si128(_mm_and_si128(take, sample), _mm_andnot_si128(take, imaging::sse::Load(at))));
                };
                if (overBlack) {
                    imaging::sse::Store(d + x, _mm_and_si128(_mm_unpacklo_epi16(inside, inside), low));
                    imaging::sse::Store(d + x + 4, _mm_and_si128(_mm_unpackhi_epi16(inside, inside), high));
                    continue;
                }
                put(d + x, _mm_unpacklo_epi16(inside, inside), low);
                put(d + x + 4, _mm_unpackhi_epi16(inside, inside), high);
            }
        }
#endif
        for (; x < columns; ++x) {
            const int32_t r = y + rowShift[x];
            const int32_t k = x + columnShift[x];
            if (static_cast<uint32_t>(r) < static_cast<uint32_t>(sampleRows) &&
                static_cast<uint32_t>(k) < static_cast<uint32_t>(sampleColumns))
                d[x] = bg[static_cast<size_t>(r) * background.width + k];
            else if (overBlack)
                d[x] = 0;
        }
    }
}

void GreetzPart::Draw(Image& target, uint32_t t)
{
    if (IsReady()) DrawFrame(t, target, backdrop, false);
}

void GreetzPart::DrawOverBlack(Image& target, uint32_t t)
{
    if (IsReady())
        DrawFrame(t, target, backdrop, true);
    else
        target.Clear(0x000000);
}

void GreetzPart::DrawFrame(uint32_t t, Image& target, const Image& background, bool overBlack)
{
    const uint32_t n = t + 1;
    const double m = static_cast<double>(n >> 2);
    // Window origins: 1 ... 319 across and 1 ... 199 down, so a 320x200 window fits the tables.
    const int32_t x0 = 160 + Trunc(159.0 * numeric::Cos(m / 205.0));
    const int32_t y0 = 100 + Trunc(99.0 * numeric::Sin(m / 231.0));
    const int32_t x1 = 160 - Trunc(159.0 * numeric::Sin(m / 197.0));
    const int32_t y1 = 100 + Trunc(99.0 * numeric::Cos(m / 2240.0));
    DistortInto(target, background, x0, y0, x1, y1, overBlack);
    target.BlendHalfScaled(target, 384, 240, -32, -20);  // glow: the frame over itself enlarged by 1.2

    if (n >= kGreetingsEnd) return;
    const auto slot = static_cast<int32_t>(n / kSlotTime);  // 0 ... 20
    const auto g = static_cast<float>((static_cast<double>(n) / kSlotTime - slot) * kSlotTime);
    if (slot != currentSlot) RenderSlot(slot);
    DrawGreeting(target, g);
}

void GreetzPart::RenderSlot(int32_t slot)
{
    const char* text = greetings::kTexts[slot];
    const auto length = static_cast<int32_t>(std::strlen(text));
    textImage.Resize((length + 1) * (font.cellWidth + font.spacingX), font.cellHeight + font.spacingY);
    textImage.Clear(0x000000);
    font.DrawText(textImage, text, 0, 0, 1.0f, 1.0f);
    textImage.BuildAlpha(0x000000);
    textImage.hasAlpha = 1;
    currentSlot = slot;
    ++renderCount;
}

void GreetzPart::DrawGreeting(Image& target, float g)
{
    // From four times the natural size down to it across the slot, fading in, with a ghost 1.3 times larger.
    const double w = textImage.width;
    const double h = textImage.height;
    const int32_t u = Trunc(4.0 * w - 3.0 * w * g / kSlotTime) & ~1;
    const int32_t v = Trunc(4.0 * h - 3.0 * h * g / kSlotTime) & ~1;
    const int32_t level = std::min(255, 2 * Trunc(255.0 * g / kSlotTime));
    const int32_t ghostWidth = Trunc(Single(1.3f) * u);
    const int32_t ghostHeight = Trunc(Single(1.3f) * v);
    target.BlendScaled(textImage, ghostWidth, ghostHeight, (target.width - ghostWidth) >> 1,
                       (target.height - ghostHeight) >> 1, level >> 1);
    target.BlendScaled(textImage, u, v, (target.width - u) >> 1, (target.height - v) >> 1, level);
}
