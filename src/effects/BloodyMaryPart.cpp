// BloodyMaryPart: pull-back, held picture with its colour pulse, scroll down, text fade and hold.
#include "effects/BloodyMaryPart.h"

#include "effects/PartMath.h"

using effects::Clamp;
using effects::Signed;
using effects::Single;
using effects::Trunc;

namespace {

constexpr uint32_t kPullBackEnd = 14000;
constexpr uint32_t kPulseStart = 14200;
constexpr uint32_t kPulseHalf = 500;
constexpr uint32_t kScrollStart = 17000;
constexpr uint32_t kScrollTime = 3000;
constexpr uint32_t kTextStart = 18000;
constexpr uint32_t kTextFadeTime = 2000;
constexpr int32_t kHeldY = -70;

constexpr double kOverPullBack = Single(0.00007142857f);  // 1/14000
constexpr double kDriftStep = Single(0.0052142856f);      // 73/14000
constexpr double kRiseStep = Single(0.0028571428f);       // 1/350

}  // namespace

BloodyMaryPart::BloodyMaryPart(const Image& picture_, Image& text_) : picture(picture_), text(text_) { }

BloodyMaryPart::Footprint BloodyMaryPart::PullBack(uint32_t t, int32_t w, int32_t h)
{
    // Ten times the size at t = 0, the natural size at 14000, always even.
    // Sums are formed in 64 bits so that no picture size can overflow them.
    const double time = t;
    const int32_t width = Clamp(2 * ((int64_t{w} + Trunc(9.0 * w - 9.0 * w * time * kOverPullBack)) / 2));
    const int32_t height = Clamp(2 * ((int64_t{h} + Trunc(9.0 * h - 9.0 * h * time * kOverPullBack)) / 2));
    if (w <= 0 || h <= 0) return {width, height, 0, 0};
    const auto drift = static_cast<double>(static_cast<float>(73.0 - time * kDriftStep));  // 73 down to about 0
    const auto heightF = static_cast<double>(static_cast<float>(height));
    const auto hF = static_cast<double>(static_cast<float>(h));
    const int32_t x = Clamp((320 - int64_t{width}) / 2 - Trunc(width * drift / w));
    const int32_t y = Clamp(int64_t{Trunc(time * kRiseStep * heightF / hF)} + Trunc(drift * heightF / hF) +
                            (200 - int64_t{height}) / 2);
    return {width, height, x, y};
}

int32_t BloodyMaryPart::PulseLevel(uint32_t t)
{
    if (t < kPulseStart || t >= kPulseStart + 2 * kPulseHalf) return -1;
    const uint32_t d = t - kPulseStart;
    if (d < kPulseHalf) return static_cast<int32_t>(d * 255 / kPulseHalf);   // 0 ... 254
    return static_cast<int32_t>(255 - (d - kPulseHalf) * 255 / kPulseHalf);  // 255 ... 1
}

void BloodyMaryPart::Draw(Image& target, uint32_t t)
{
    const auto h = static_cast<uint32_t>(picture.height);
    if (t <= kPullBackEnd) {
        const Footprint f = PullBack(t, picture.width, picture.height);
        target.CopyScaledSmooth(picture, f.width, f.height, f.x, f.y);
    }
    if (t >= kPullBackEnd && t < kScrollStart) target.Blit(picture, 0, kHeldY);

    const int32_t k = PulseLevel(t);
    if (k >= 0) {
        // Red-dominated pixels brighter than 32 gain red; blue-dominated ones brighter than 64 gain blue and green.
        target.BoostRed(static_cast<uint32_t>(k >> 1) << 16, 32);
        target.BoostBlue((static_cast<uint32_t>(k >> 4) << 8) | static_cast<uint32_t>(k >> 3), 64);
    }

    if (t >= kScrollStart && t < kScrollStart + kScrollTime)  // from y = -70 down to y = 200 - h
        target.Copy(picture, 0, Signed(static_cast<uint32_t>(kHeldY) - (t - kScrollStart) * (h - 270) / kScrollTime));

    if (t >= kTextStart && t < kTextStart + kTextFadeTime) {
        text.hasAlpha = 0;  // from now on the text picture counts as opaque
        target.Blend(text, 0, 0, static_cast<int32_t>((t - kTextStart) * 255 / kTextFadeTime));
    }
    if (t >= kTextStart + kTextFadeTime) target.Copy(text, 0, 0);
}
