// CreditsPart: zoom centre and maps, the zoom and smoothing passes, the tint, the page and its transition.
#include "effects/CreditsPart.h"

#include <cmath>

#include "effects/PartMath.h"

using effects::Single;
using effects::Trunc;

namespace {

constexpr double kZoomFactor = Single(0.85f);   // 0.85000002384185791

uint32_t TintOf(CreditsPart::Page page)
{
    switch (page) {
    case CreditsPart::Page::Code:
        return 0x0040C8C8;
    case CreditsPart::Page::Graphics:
        return 0x00C84080;
    case CreditsPart::Page::Music:
        break;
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
        page->BuildAlpha(0x000000);   // the black surroundings become transparent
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
        cx = Trunc(160.0 + 80.0 * std::cos(time * Single(0.0015625f)));
        cy = Trunc(100.0 - 50.0 * std::sin(time * Single(0.0025f)));
        break;
    case Page::Graphics:
        cx = Trunc(160.0 + 80.0 * std::cos(time * Single(0.0017271157f)));
        cy = Trunc(100.0 - 50.0 * std::sin(time * Single(0.0029411765f)));
        break;
    default:
        cx = Trunc(160.0 - 80.0 * std::sin(time * Single(0.001472754f)));
        cy = Trunc(100.0 + 50.0 * std::cos(time * Single(0.0022727272f)));
        break;
    }
    // Entries stay within columns 11 ... 307 and rows 7 ... 191: the image grows by 1/0.85 about the centre.
    for (int32_t i = 0; i < kWidth; ++i)
        columnMap[i] = Trunc(cx + (i - cx) * kZoomFactor);
    for (int32_t j = 0; j < kHeight; ++j)
        rowMap[j] = Trunc(cy + (j - cy) * kZoomFactor);
}

bool CreditsPart::IsWorkSize(const Image& image)
{
    return image.IsUsable() && image.width == kWidth && image.height == kHeight;
}

void CreditsPart::Remap(const Image& source, Image& destination) const
{
    if (!IsWorkSize(source) || !IsWorkSize(destination))
        return;
    const uint32_t* src = source.pixels.get();
    uint32_t* dst = destination.pixels.get();
    for (int32_t y = 0; y < kHeight; ++y) {
        const uint32_t* srcRow = src + rowMap[y] * kWidth;
        for (int32_t x = 0; x < kWidth; ++x)
            dst[x] = srcRow[columnMap[x]];
        dst += kWidth;
    }
}

void CreditsPart::Smooth(const Image& source, Image& destination) const
{
    if (!IsWorkSize(source) || !IsWorkSize(destination))
        return;
    // Blue and red are summed side by side in one word (each sum below 1024), green in another.
    for (int32_t y = 1; y < kHeight - 1; ++y) {
        const uint32_t* s = source.pixels.get() + y * kWidth;
        uint32_t* d = destination.pixels.get() + y * kWidth;
        d[0] = 0;
        for (int32_t x = 1; x < kWidth - 1; ++x) {
            const uint32_t up = s[x - kWidth];
            const uint32_t down = s[x + kWidth];
            const uint32_t left = s[x - 1];
            const uint32_t right = s[x + 1];
            const uint32_t redBlue = (up & 0x00FF00FF) + (down & 0x00FF00FF) + (left & 0x00FF00FF) + (right & 0x00FF00FF);
            const uint32_t green = (up & 0x0000FF00) + (down & 0x0000FF00) + (left & 0x0000FF00) + (right & 0x0000FF00);
            d[x] = ((redBlue >> 2) & 0x00FF00FF) | ((green >> 2) & 0x0000FF00);   // alpha 0
        }
        d[kWidth - 1] = 0;
    }
}

void CreditsPart::DrawPage(Page page, Image& target, uint32_t t)
{
    if (!IsReady())
        return;
    BuildMaps(t, page);
    Remap(feedback, zoom);
    Smooth(zoom, feedback);
    feedback.Modulate(TintOf(page));
    const Image& picture = page == Page::Code ? codePage : page == Page::Graphics ? graphicsPage : musicPage;
    feedback.BlendAlpha(picture, 0, 0);   // the page on top of its own trail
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
