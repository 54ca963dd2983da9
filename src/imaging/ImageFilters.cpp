// Image filters and colour operations, in place: soften, grey, tint, negative, ranges, boosts, alpha.
#include "imaging/Image.h"
#include "imaging/PixelKernels.h"

#include <algorithm>

namespace {

// The rectangle of the two soften filters, pulled inside the image's outer row and column (and
// one more at the right and bottom). False when nothing is to be filtered.
bool SoftenArea(const Image& img, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    if (!img.IsUsable() || x2 < x1 || y2 < y1 || x1 >= img.width || y1 >= img.height) return false;
    if (x1 <= 0) x1 = 1;
    if (x2 >= img.width) x2 = img.width - 2;
    if (y1 <= 0) y1 = 1;
    if (y2 >= img.height) y2 = img.height - 2;
    return x1 < x2 && y1 < y2;
}

// Calls op(p) for every pixel word of the image.
template <class PixelOp>
void ForEachPixel(Image& img, PixelOp op)
{
    if (!img.IsUsable()) return;
    uint32_t* p = img.pixels.get();
    const size_t count = static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
    for (size_t i = 0; i < count; ++i) op(p[i]);
}

inline uint32_t Channel(uint32_t p, int shift)
{
    return (p >> shift) & 0xFFu;
}

}  // namespace

void Image::SoftenH(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!SoftenArea(*this, x1, y1, x2, y2)) return;
    for (int32_t y = y1; y < y2; ++y) {
        uint32_t* row = pixels.get() + rowOffsets[y];
        for (int32_t x = x1; x < x2; ++x) {
            // (left + 2 * centre + right) >> 2, the left neighbour already softened; blue and red
            // share one sum, each below 1024.
            const uint32_t l = row[x - 1], c = row[x], r = row[x + 1];
            const uint32_t rb = (((l & 0xFF00FFu) + 2 * (c & 0xFF00FFu) + (r & 0xFF00FFu)) >> 2) & 0xFF00FFu;
            const uint32_t g = (((l & 0xFF00u) + 2 * (c & 0xFF00u) + (r & 0xFF00u)) >> 2) & 0xFF00u;
            row[x] = (c & imaging::kAlphaMask) | rb | g;
        }
    }
}

void Image::Soften(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!SoftenArea(*this, x1, y1, x2, y2)) return;
    for (int32_t y = y1; y < y2; ++y) {
        uint32_t* row = pixels.get() + rowOffsets[y];
        const uint32_t* up = row - width;
        const uint32_t* down = row + width;
        for (int32_t x = x1; x < x2; ++x) {
            // (left + 4 * centre + right + up + down) >> 3, left and up already softened.
            const uint32_t l = row[x - 1], c = row[x], r = row[x + 1], u = up[x], d = down[x];
            const uint32_t rb =
                (((l & 0xFF00FFu) + 4 * (c & 0xFF00FFu) + (r & 0xFF00FFu) + (u & 0xFF00FFu) + (d & 0xFF00FFu)) >> 3) &
                0xFF00FFu;
            const uint32_t g =
                (((l & 0xFF00u) + 4 * (c & 0xFF00u) + (r & 0xFF00u) + (u & 0xFF00u) + (d & 0xFF00u)) >> 3) & 0xFF00u;
            row[x] = (c & imaging::kAlphaMask) | rb | g;
        }
    }
}

void Image::Grayscale()
{
    if (IsUsable()) imaging::GreyRow(pixels.get(), width * height);
}

void Image::Modulate(uint32_t colour)
{
    if (!IsUsable()) return;
    const uint32_t kb = Channel(colour, 0), kg = Channel(colour, 8), kr = Channel(colour, 16);
    uint32_t* p = pixels.get();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t i = 0;
#if VELUM_SSE2
    // v * k >> 8 per 16-bit lane; the alpha lane is multiplied by 256 and so kept.
    const __m128i k = _mm_setr_epi16(static_cast<int16_t>(kb), static_cast<int16_t>(kg), static_cast<int16_t>(kr), 256,
                                     static_cast<int16_t>(kb), static_cast<int16_t>(kg), static_cast<int16_t>(kr), 256);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i v = imaging::sse::Load(p + i);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), k), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), k), 8);
        imaging::sse::Store(p + i, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i)
        p[i] = (p[i] & imaging::kAlphaMask) | ((Channel(p[i], 16) * kr >> 8) << 16) |
            ((Channel(p[i], 8) * kg >> 8) << 8) | (Channel(p[i], 0) * kb >> 8);
}

void Image::Invert()
{
    ForEachPixel(*this, [](uint32_t& p) { p ^= imaging::kColourMask; });
}

void Image::ReplaceRange(uint32_t colourA, uint32_t colourB)
{
    if (!IsUsable()) return;
    uint32_t lo = 0, hi = 0;  // per channel, packed as the pixel's bytes
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = Channel(colourA, shift), b = Channel(colourB, shift);
        lo |= std::min(a, b) << shift;
        hi |= std::max(a, b) << shift;
    }
    uint32_t* p = pixels.get();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t i = 0;
    if (imaging::RangeIsEmpty(lo, hi)) return;  // no channel value lies above its lower bound and at most its upper
#if VELUM_SSE2
    const imaging::sse::RangeFour range(lo, hi);
    const __m128i a = _mm_set1_epi32(static_cast<int32_t>(colourA));
    for (; i + 4 <= count; i += 4) {
        const __m128i v = imaging::sse::Load(p + i);
        const __m128i take = range.Inside(v);
        imaging::sse::Store(p + i, _mm_or_si128(_mm_and_si128(take, a), _mm_andnot_si128(take, v)));
    }
#endif
    for (; i < count; ++i)
        if (imaging::InRange(p[i], lo, hi)) p[i] = colourA;  // lower bound excluded
}

namespace {

// Adds the colour's channels (stopping at 255) to every pixel whose channel `lead` is strictly
// greater than the other two channels and than the threshold byte.
void Boost(Image& img, uint32_t colour, int32_t threshold, int leadShift)
{
    const uint32_t t = static_cast<uint32_t>(threshold) & 0xFFu;
    const int otherA = (leadShift + 8) % 24, otherB = (leadShift + 16) % 24;
    ForEachPixel(img, [=](uint32_t& p) {
        const uint32_t lead = Channel(p, leadShift);
        if (lead <= t || lead <= Channel(p, otherA) || lead <= Channel(p, otherB)) return;
        uint32_t out = p & imaging::kAlphaMask;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min(255u, Channel(p, shift) + Channel(colour, shift)) << shift;
        p = out;
    });
}

}  // namespace

void Image::BoostBlue(uint32_t colour, int32_t threshold)
{
    Boost(*this, colour, threshold, 0);
}

void Image::BoostRed(uint32_t colour, int32_t threshold)
{
    Boost(*this, colour, threshold, 16);
}

void Image::BuildAlpha(uint32_t keyColour)
{
    if (!IsUsable()) return;
    uint32_t* px = pixels.get();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t i = 0;
#if VELUM_SSE2
    const __m128i key = _mm_set1_epi32(static_cast<int32_t>(keyColour));
    const __m128i colour = _mm_set1_epi32(static_cast<int32_t>(imaging::kColourMask));
    for (; i + 4 <= count; i += 4) {
        const __m128i v = imaging::sse::Load(px + i);
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(v, key), colour);
        const __m128i opaque = _mm_cmpeq_epi32(same, _mm_setzero_si128());  // no channel equal to the key's
        imaging::sse::Store(px + i, _mm_or_si128(_mm_and_si128(v, colour), _mm_andnot_si128(colour, opaque)));
    }
#endif
    for (; i < count; ++i)
        px[i] = (px[i] & imaging::kColourMask) | (imaging::MatchesKey(px[i], keyColour) ? 0u : imaging::kAlphaMask);

    // 5 x 5 average of the alpha bytes, in place, coordinates clamped to the image: each pixel's
    // window holds the already averaged pixels above and to the left of it, the first-pass ones
    // below and to the right.
    const int32_t lastX = width - 1, lastY = height - 1;
    const auto rowAt = [&](int32_t y) {
        return px + static_cast<size_t>(std::clamp(y, 0, lastY)) * static_cast<size_t>(width);
    };
    const auto alpha = [](uint32_t p) { return p >> 24; };
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = rowAt(y);
        if (y < 2 || y > lastY - 2) {
            // Near the top and bottom the clamped window rows include the row being averaged.
            const uint32_t* rows[5];
            for (int j = 0; j < 5; ++j) rows[j] = rowAt(y + j - 2);
            for (int32_t x = 0; x < width; ++x) {
                uint32_t sum = 0;
                for (int k = -2; k <= 2; ++k) {
                    const int32_t c = std::clamp(x + k, 0, lastX);
                    for (int j = 0; j < 5; ++j) sum += alpha(rows[j][c]);
                }
                row[x] = (row[x] & imaging::kColourMask) | ((sum / 25) << 24);
            }
            continue;
        }
        // Elsewhere the four other rows do not change while this one is averaged: their sum per
        // column slides along, and only the row itself is read pixel by pixel as it is written.
        const uint32_t *up2 = rowAt(y - 2), *up1 = rowAt(y - 1), *down1 = rowAt(y + 1), *down2 = rowAt(y + 2);
        const auto others = [&](int32_t c) {
            c = std::clamp(c, 0, lastX);
            return alpha(up2[c]) + alpha(up1[c]) + alpha(down1[c]) + alpha(down2[c]);
        };
        uint32_t window = 0;  // the other rows' sum over columns x - 2 ... x + 2
        for (int k = -2; k <= 2; ++k) window += others(k);
        uint32_t before2 = 0, before1 = 0;  // the last two averages written on this row
        for (int32_t x = 0; x < width; ++x) {
            uint32_t sum = window;
            if (x >= 2 && x <= lastX - 2)
                sum += before2 + before1 + alpha(row[x]) + alpha(row[x + 1]) + alpha(row[x + 2]);
            else
                for (int k = -2; k <= 2; ++k) sum += alpha(row[std::clamp(x + k, 0, lastX)]);
            const uint32_t average = sum / 25;
            row[x] = (row[x] & imaging::kColourMask) | (average << 24);
            before2 = before1;
            before1 = average;
            window += others(x + 3) - others(x - 2);
        }
    }
}
