// CreditsPart: zoom centre and maps, the zoom and smoothing passes, the tint, the page and its transition.
#include "effects/CreditsPart.h"

#include <cstring>

#include "effects/PartMath.h"
#include "imaging/PixelKernels.h"
#include "numeric/Trig.h"

using effects::Single;
using effects::Trunc;

namespace {

constexpr double kZoomFactor = Single(0.85f);  // 0.85000002384185791

uint32_t TintOf(CreditsPart::Page page)
{
    switch (page) {
    case CreditsPart::Page::Code: return 0x0040C8C8;
    case CreditsPart::Page::Graphics: return 0x00C84080;
    case CreditsPart::Page::Music: break;
    }
    return 0x00C84040;
}

}  // namespace

CreditsPart::CreditsPart(uint32_t fadeTime, uint32_t pageTime_, Image& codePage_, Image& graphicsPage_,
                         Image& musicPage_)
    : edgeTime(fadeTime + 1), pageTime(pageTime_), codePage(codePage_), graphicsPage(graphicsPage_),
      musicPage(musicPage_), zoom(kWidth, kHeight), feedback(kWidth, kHeight)
{
    for (Image* page : {&codePage, &graphicsPage, &musicPage}) {
        page->BuildAlpha(0x000000);  // the black surroundings become transparent
        page->hasAlpha = 1;
    }
    zoom.Clear(0x00000000);
    feedback.Clear(0x00000000);
}

void CreditsPart::BuildMaps(uint32_t t, Page page)
{
    // The centre wanders on a Lissajous path; single-precision factors, double-precision products.
    const double time = static_cast<double>(t);
    int32_t cx;
    int32_t cy;
    switch (page) {
    case Page::Code:
        cx = Trunc(160.0 + 80.0 * numeric::Cos(time * Single(0.0015625f)));
        cy = Trunc(100.0 - 50.0 * numeric::Sin(time * Single(0.0025f)));
        break;
    case Page::Graphics:
        cx = Trunc(160.0 + 80.0 * numeric::Cos(time * Single(0.0017271157f)));
        cy = Trunc(100.0 - 50.0 * numeric::Sin(time * Single(0.0029411765f)));
        break;
    default:
        cx = Trunc(160.0 - 80.0 * numeric::Sin(time * Single(0.001472754f)));
        cy = Trunc(100.0 + 50.0 * numeric::Cos(time * Single(0.0022727272f)));
        break;
    }
    // Entries stay within columns 11 ... 307 and rows 7 ... 191: the image grows by 1/0.85 about the centre.
    for (int32_t i = 0; i < kWidth; ++i) columnMap[i] = Trunc(cx + (i - cx) * kZoomFactor);
    for (int32_t j = 0; j < kHeight; ++j) rowMap[j] = Trunc(cy + (j - cy) * kZoomFactor);
}

bool CreditsPart::IsWorkSize(const Image& image)
{
    return image.IsUsable() && image.width == kWidth && image.height == kHeight;
}

void CreditsPart::Remap(const Image& source, Image& destination) const
{
    if (!IsWorkSize(source) || !IsWorkSize(destination)) return;
    const uint32_t* src = source.pixels.get();
    uint32_t* dst = destination.pixels.get();
    for (int32_t y = 0; y < kHeight; ++y, dst += kWidth) {
        if (y > 0 && rowMap[y] == rowMap[y - 1]) {  // the zoom repeats a source row: the row above again
            std::memcpy(dst, dst - kWidth, kWidth * sizeof(uint32_t));
            continue;
        }
        const uint32_t* srcRow = src + rowMap[y] * kWidth;
        for (int32_t x = 0; x < kWidth; ++x) dst[x] = srcRow[columnMap[x]];
    }
}

namespace {

// One pixel of the trail: the pixel `smoothed` (alpha 0) tinted channel by channel, then the page
// pixel laid over it by its alpha.
uint32_t TintAndLay(uint32_t smoothed, uint32_t tint, uint32_t page)
{
    uint32_t tinted = smoothed & imaging::kAlphaMask;
    for (int shift = 0; shift < 24; shift += 8)
        tinted |= (((smoothed >> shift) & 0xFFu) * ((tint >> shift) & 0xFFu) >> 8) << shift;
    return imaging::Lerp(tinted, page, page >> 24);
}

// The four neighbours' average (alpha 0) of zoom pixel z, whose row is `width` words long.
uint32_t Average4(const uint32_t* z, int32_t width)
{
    const uint32_t up = z[-width], down = z[width], left = z[-1], right = z[1];
    const uint32_t redBlue = (up & 0x00FF00FF) + (down & 0x00FF00FF) + (left & 0x00FF00FF) + (right & 0x00FF00FF);
    const uint32_t green = (up & 0x0000FF00) + (down & 0x0000FF00) + (left & 0x0000FF00) + (right & 0x0000FF00);
    return ((redBlue >> 2) & 0x00FF00FF) | ((green >> 2) & 0x0000FF00);
}

}  // namespace

void CreditsPart::Smooth(const Image& source, Image& destination) const
{
    if (!IsWorkSize(source) || !IsWorkSize(destination)) return;
    for (int32_t y = 1; y < kHeight - 1; ++y) {
        const uint32_t* s = source.pixels.get() + y * kWidth;
        uint32_t* d = destination.pixels.get() + y * kWidth;
        d[0] = 0;
        for (int32_t x = 1; x < kWidth - 1; ++x) d[x] = Average4(s + x, kWidth);
        d[kWidth - 1] = 0;
    }
}

void CreditsPart::SmoothTintAndLay(const Image* picture, uint32_t tint, Image* copy)
{
    // Smooth(zoom, feedback), feedback.Modulate(tint) and, with a picture of the work size,
    // feedback.BlendAlpha(*picture, 0, 0) in one pass; with `copy`, each finished row also goes
    // there (the whole frame shown as it is).
    const bool withPicture = picture != nullptr;
    const uint32_t* z = zoom.pixels.get();
    uint32_t* f = feedback.pixels.get();
    const uint32_t* p = withPicture ? picture->pixels.get() : nullptr;
    const auto lay = [&](uint32_t smoothed, int32_t i) {
        return withPicture ? TintAndLay(smoothed, tint, p[i]) : TintAndLay(smoothed, tint, 0);
    };
#if VELUM_SSE2
    const __m128i lowBytes = _mm_set1_epi16(0xFF), greenLanes = _mm_set1_epi32(0xFF);
    const auto k = [&](int shift) { return static_cast<int16_t>((tint >> shift) & 0xFFu); };
    const __m128i tintBR = _mm_setr_epi16(k(0), k(16), k(0), k(16), k(0), k(16), k(0), k(16));
    const __m128i tintG = _mm_setr_epi16(k(8), 0, k(8), 0, k(8), 0, k(8), 0);
    // Blue and red in the low bytes of the 16-bit lanes, green (and alpha) shifted down into them.
    // Four pixels of channels blueRed and green (alpha lanes 0) tinted and, with a picture, the
    // page laid over them; alpha 0.
    const auto tintAndLayFour = [&](__m128i blueRed, __m128i green, int32_t i) {
        const __m128i br = _mm_srli_epi16(_mm_mullo_epi16(blueRed, tintBR), 8);
        const __m128i g = _mm_srli_epi16(_mm_mullo_epi16(green, tintG), 8);
        if (!withPicture) return _mm_or_si128(br, _mm_slli_epi16(g, 8));
        // The page by its alpha a: d + ((s - d) * a >> 8) per lane, alpha lane weight 0.
        const __m128i page = imaging::sse::Load(p + i);
        const __m128i a2 = _mm_slli_epi32(_mm_srli_epi32(page, 24), 1);
        const __m128i weightBR = _mm_or_si128(a2, _mm_slli_epi32(a2, 16)), weightG = a2;
        const __m128i laidBR = imaging::sse::Lerp16(br, _mm_and_si128(page, lowBytes), weightBR);
        const __m128i laidG = imaging::sse::Lerp16(g, _mm_and_si128(_mm_srli_epi16(page, 8), greenLanes), weightG);
        return _mm_or_si128(laidBR, _mm_slli_epi16(laidG, 8));
    };
    const auto fourPixels = [&](int32_t i) {
        const __m128i up = imaging::sse::Load(z + i - kWidth), down = imaging::sse::Load(z + i + kWidth);
        const __m128i left = imaging::sse::Load(z + i - 1), right = imaging::sse::Load(z + i + 1);
        const __m128i sumBR =
            _mm_add_epi16(_mm_add_epi16(_mm_and_si128(up, lowBytes), _mm_and_si128(down, lowBytes)),
                          _mm_add_epi16(_mm_and_si128(left, lowBytes), _mm_and_si128(right, lowBytes)));
        const __m128i sumGA = _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(up, 8), _mm_srli_epi16(down, 8)),
                                            _mm_add_epi16(_mm_srli_epi16(left, 8), _mm_srli_epi16(right, 8)));
        return tintAndLayFour(_mm_srli_epi16(sumBR, 2), _mm_and_si128(_mm_srli_epi16(sumGA, 2), greenLanes), i);
    };
    // The old trail itself, its alpha kept.
    const auto edgeFour = [&](int32_t i) {
        const __m128i v = imaging::sse::Load(f + i);
        const __m128i alpha = _mm_and_si128(v, _mm_set1_epi32(static_cast<int32_t>(imaging::kAlphaMask)));
        return _mm_or_si128(
            alpha, tintAndLayFour(_mm_and_si128(v, lowBytes), _mm_and_si128(_mm_srli_epi16(v, 8), greenLanes), i));
    };
#endif
    for (int32_t y = 0; y < kHeight; ++y) {
        const int32_t row = y * kWidth;
        if (y == 0 || y == kHeight - 1) {
            int32_t x = 0;  // not smoothed: the old trail, alpha and all
#if VELUM_SSE2
            for (; x + 4 <= kWidth; x += 4) imaging::sse::Store(f + row + x, edgeFour(row + x));
#endif
            for (; x < kWidth; ++x)
                f[row + x] = withPicture ? TintAndLay(f[row + x], tint, p[row + x]) : TintAndLay(f[row + x], tint, 0);
        } else {
            f[row] = lay(0, row);
            int32_t x = 1;
#if VELUM_SSE2
            for (; x + 4 <= kWidth - 1; x += 4) imaging::sse::Store(f + row + x, fourPixels(row + x));
#endif
            for (; x < kWidth - 1; ++x) f[row + x] = lay(Average4(z + row + x, kWidth), row + x);
            f[row + kWidth - 1] = lay(0, row + kWidth - 1);
        }
        if (copy) std::memcpy(copy->pixels.get() + row, f + row, kWidth * sizeof(uint32_t));
    }
}

bool CreditsPart::CoversWhole(const Image& target, uint32_t t) const
{
    return IsReady() && t >= edgeTime && t <= pageTime - edgeTime && IsWorkSize(target);
}

void CreditsPart::DrawPage(Page page, Image& target, uint32_t t)
{
    if (!IsReady()) return;
    BuildMaps(t, page);
    Remap(feedback, zoom);
    const Image& picture = page == Page::Code ? codePage : page == Page::Graphics ? graphicsPage : musicPage;
    if (!IsWorkSize(picture)) {  // a page of another size is laid where it reaches
        SmoothTintAndLay(nullptr, TintOf(page), nullptr);
        feedback.BlendAlpha(picture, 0, 0);
        Transfer(page, target, t);
        return;
    }
    const bool shownWhole = CoversWhole(target, t);
    SmoothTintAndLay(&picture, TintOf(page), shownWhole ? &target : nullptr);
    if (shownWhole)
        target.ClearError();  // as the copy into it would
    else
        Transfer(page, target, t);
}

void CreditsPart::Transfer(Page page, Image& target, uint32_t t)
{
    const uint32_t e = edgeTime;
    const bool entry = t < e;
    const bool exit = !entry && t > pageTime - e;
    if (!entry && !exit) {
        target.Copy(feedback, 0, 0);
        return;
    }
    const uint32_t remaining = entry ? t : pageTime - t;
    if (page != Page::Code) {
        target.Blend(feedback, 0, 0, static_cast<int32_t>(remaining * 255 / e));
        return;
    }
    // The halves slide: on entry the upper one from the right and the lower one from the left,
    // on exit the upper one leaves to the left and the lower one to the right.
    const auto q = effects::Signed(remaining * 320 / e);
    const int32_t upperX = entry ? kWidth - q : q - kWidth;
    const int32_t lowerX = entry ? q - kWidth : kWidth - q;
    target.BlitRect(feedback, upperX, 0, 0, 0, kWidth, kHeight / 2);
    target.BlitRect(feedback, lowerX, kHeight / 2, 0, kHeight / 2, kWidth, kHeight);
}
