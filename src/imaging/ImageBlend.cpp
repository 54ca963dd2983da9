// Image copies and blends: plain, keyed, constant level, per-pixel alpha, half, through a mask.
#include "imaging/Image.h"
#include "imaging/PixelKernels.h"
#include "imaging/Placement.h"

#include <cstring>

using imaging::Placement;

namespace {

// Calls rowOp(d, s, n) for each clipped row: destination run d, source run s of n pixels.
// The footprint is the source rectangle from (sx, sy) of w x h pixels, put at (x, y).
template <class RowOp>
void ForEachRow(Image& dst, const Image& src, int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w, int64_t h,
                RowOp rowOp)
{
    Placement p;
    if (!dst.IsUsable() || !src.IsUsable() || !imaging::Place(dst.width, dst.height, x, y, w, h, p)) return;
    uint32_t* d = dst.pixels.get() + dst.rowOffsets[p.dy] + p.dx;
    const uint32_t* s = src.pixels.get() + src.rowOffsets[sy + p.sy] + (sx + p.sx);
    for (int32_t j = 0; j < p.rows; ++j, d += dst.width, s += src.width) rowOp(d, s, p.columns);
}

// The whole source placed at (x, y).
template <class RowOp>
void ForEachRow(Image& dst, const Image& src, int32_t x, int32_t y, RowOp rowOp)
{
    ForEachRow(dst, src, x, y, 0, 0, src.width, src.height, rowOp);
}

// Source rectangle columns sx1 ... sx2 - 1, rows sy1 ... sy2 - 1, clamped to the source.
template <class RowOp>
void ForEachRectRow(Image& dst, const Image& src, int32_t x, int32_t y, int64_t sx1, int64_t sy1, int64_t sx2,
                    int64_t sy2, RowOp rowOp)
{
    if (sx1 < 0) sx1 = 0;
    if (sy1 < 0) sy1 = 0;
    if (sx2 >= src.width) sx2 = src.width;
    if (sy2 >= src.height) sy2 = src.height;
    ForEachRow(dst, src, x, y, sx1, sy1, sx2 - sx1, sy2 - sy1, rowOp);
}

// As ForEachRow, with the mask row at the same destination position as m.
template <class RowOp>
void ForEachMaskedRow(Image& dst, const Image& src, const Image& mask, int32_t x, int32_t y, RowOp rowOp)
{
    Placement p;
    if (!imaging::Place(dst.width, dst.height, x, y, src.width, src.height, p)) return;
    const size_t offset = static_cast<size_t>(p.dy) * static_cast<size_t>(dst.width) + static_cast<size_t>(p.dx);
    uint32_t* d = dst.pixels.get() + offset;
    const uint32_t* m = mask.pixels.get() + offset;
    const uint32_t* s = src.pixels.get() + src.rowOffsets[p.sy] + p.sx;
    for (int32_t j = 0; j < p.rows; ++j, d += dst.width, m += dst.width, s += src.width) rowOp(d, s, m, p.columns);
}

void CopyRow(uint32_t* d, const uint32_t* s, int32_t n)
{
    std::memmove(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
}

bool SameSize(const Image& a, const Image& b)
{
    return a.width == b.width && a.height == b.height;
}

}  // namespace

void Image::Copy(const Image& src, int32_t x, int32_t y)
{
    ClearError();
    Placement p;
    if (IsUsable() && src.IsUsable() && x == 0 && src.width == width &&
        imaging::Place(width, height, x, y, src.width, src.height, p)) {
        // Whole rows of equal length: one block.
        CopyRow(pixels.get() + rowOffsets[p.dy], src.pixels.get() + src.rowOffsets[p.sy], width * p.rows);
        return;
    }
    ForEachRow(*this, src, x, y, CopyRow);
}

void Image::BlitKeyed(const Image& src, int32_t x, int32_t y, uint32_t key)
{
    ClearError();
    ForEachRow(*this, src, x, y, [key](uint32_t* d, const uint32_t* s, int32_t n) { imaging::KeyedRow(d, s, n, key); });
}

void Image::Blit(const Image& src, int32_t x, int32_t y)
{
    if (keyMode)
        BlitKeyed(src, x, y, keyColour);
    else
        Copy(src, x, y);
}

void Image::Blend(const Image& src, int32_t x, int32_t y, int32_t level)
{
    ClearError();
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    if (L == 0) return;  // weight 0 leaves every pixel as it is
    if (src.hasAlpha) {
        const uint32_t bias = 256 - L;  // the level lowers each pixel's own alpha
        ForEachRow(*this, src, x, y,
                   [bias](uint32_t* d, const uint32_t* s, int32_t n) { imaging::BlendAlphaRow(d, s, n, bias); });
    } else {
        ForEachRow(*this, src, x, y,
                   [L](uint32_t* d, const uint32_t* s, int32_t n) { imaging::BlendConstRow(d, s, n, L); });
    }
}

void Image::BlendOverBlack(const Image& src, int32_t x, int32_t y, int32_t level)
{
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    if (L == 0 || x != 0 || y != 0 || src.hasAlpha || !IsUsable() || !src.IsUsable() || !SameSize(src, *this)) {
        Clear(0x000000);
        Blend(src, x, y, level);
        return;
    }
    ClearError();
    imaging::BlendConstOverBlackRow(pixels.get(), src.pixels.get(), width * height, L);  // rows without gaps
}

void Image::BlendAlpha(const Image& src, int32_t x, int32_t y)
{
    ClearError();
    ForEachRow(*this, src, x, y, [](uint32_t* d, const uint32_t* s, int32_t n) { imaging::BlendAlphaRow(d, s, n, 0); });
}

void Image::BlendHalf(const Image& src, int32_t x, int32_t y)
{
    ClearError();
    ForEachRow(*this, src, x, y, imaging::BlendHalfRow);
}

void Image::CopyRect(const Image& src, int32_t x, int32_t y, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2)
{
    ClearError();
    ForEachRectRow(*this, src, x, y, sx1, sy1, sx2, sy2, CopyRow);
}

void Image::BlitKeyedRect(const Image& src, int32_t x, int32_t y, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                          uint32_t key)
{
    ClearError();
    ForEachRectRow(*this, src, x, y, sx1, sy1, sx2, sy2,
                   [key](uint32_t* d, const uint32_t* s, int32_t n) { imaging::KeyedRow(d, s, n, key); });
}

void Image::BlitRect(const Image& src, int32_t x, int32_t y, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2)
{
    if (keyMode)
        BlitKeyedRect(src, x, y, sx1, sy1, sx2, sy2, keyColour);
    else
        CopyRect(src, x, y, sx1, sy1, sx2, sy2);
}

void Image::FadeByMask(const Image& src, const Image& mask, int32_t x, int32_t y, int32_t level)
{
    // The mask is read at destination positions: it needs the destination's row length and at
    // least its height. A source of another size, or such a mask, makes this a plain blend.
    if (!SameSize(src, *this) || !mask.IsUsable() || mask.width != width || mask.height < height) {
        Blend(src, x, y, level);
        return;
    }
    if (!IsUsable() || !src.IsUsable()) return;
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    uint16_t weightOfRed[256];  // dark mask pixels take the source first
    for (uint32_t m = 0; m < 256; ++m) {
        const uint32_t w = ((390 - m) * L * 2) >> 8;
        weightOfRed[m] = static_cast<uint16_t>(w > 255 ? 255 : w);
    }
    ForEachMaskedRow(*this, src, mask, x, y,
                     [&weightOfRed](uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n) {
                         imaging::BlendByMaskRow(d, s, m, n, weightOfRed);
                     });
}

void Image::WipeByMask(const Image& src, const Image& mask, int32_t x, int32_t y, int32_t level)
{
    if (!SameSize(mask, *this) || !mask.IsUsable()) {
        Copy(src, x, y);
        return;
    }
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    if (L == 0 || !IsUsable() || !src.IsUsable()) return;
    ForEachMaskedRow(*this, src, mask, x, y, [L](uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n) {
        imaging::WipeRow(d, s, m, n, L);
    });
}

void Image::FadeToColor(uint32_t colour, int32_t level)
{
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    if (L == 0 || !IsUsable()) return;
    uint32_t* d = pixels.get();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t i = 0;
#if VELUM_SSE2
    // Each channel d * (256 - L) + k * L (at most 65280) in a 16-bit lane: blue and red as the low
    // bytes of the lanes, green and alpha shifted down into them. Alpha keeps weight 256 and adds
    // nothing.
    const int16_t v = static_cast<int16_t>(256 - L);
    const auto kl = [&](int shift) { return static_cast<int16_t>(((colour >> shift) & 0xFFu) * L); };
    const __m128i weightBR = _mm_set1_epi16(v), weightGA = _mm_setr_epi16(v, 256, v, 256, v, 256, v, 256);
    const __m128i addBR = _mm_setr_epi16(kl(0), kl(16), kl(0), kl(16), kl(0), kl(16), kl(0), kl(16));
    const __m128i addGA = _mm_setr_epi16(kl(8), 0, kl(8), 0, kl(8), 0, kl(8), 0);
    const __m128i lowBytes = _mm_set1_epi16(0xFF), highBytes = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    for (; i + 4 <= count; i += 4) {
        const __m128i p = imaging::sse::Load(d + i);
        const __m128i br = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(p, lowBytes), weightBR), addBR);
        const __m128i ga = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(p, 8), weightGA), addGA);
        imaging::sse::Store(d + i, _mm_or_si128(_mm_srli_epi16(br, 8), _mm_and_si128(ga, highBytes)));
    }
#endif
    for (; i < count; ++i) d[i] = imaging::Lerp(d[i], colour, L);
}
