// WarsPart: phases of fade-in and burn-out for three pictures, a plain fade for the fourth, the tremor.
#include "effects/WarsPart.h"

#include "effects/PartMath.h"
#include "numeric/Trig.h"

using effects::Clamp;
using effects::Single;
using effects::Trunc;

namespace {

constexpr int32_t kShrinkingPhases = 6;  // pictures 1 to 3, two phases each
constexpr double kAbove = Single(0.7f);
constexpr double kEvenScale = Single(1.4f);  // 1.39999998
constexpr double kOddScale = Single(1.2f);   // 1.20000005
constexpr double kScaleStep = Single(1.0f / 1275.0f);

uint32_t PhaseLevel(uint32_t t)
{
    return (t % WarsPart::kPhaseTime) * 255 / WarsPart::kPhaseTime;
}  // 0 ... 254

}  // namespace

WarsPart::WarsPart(const Image& picture1, const Image& picture2, const Image& picture3, const Image& picture4)
    : pictures{&picture1, &picture2, &picture3, &picture4}
{ }

int32_t WarsPart::Tremor(uint32_t t)
{
    if (t % 400 >= 50) return 0;
    const auto k = static_cast<int32_t>(t % 500 % 3);
    return numeric::Sin(static_cast<double>(t)) > kAbove ? k : -k;
}

WarsPart::Footprint WarsPart::Shrink(uint32_t t, int32_t w, int32_t h)
{
    const uint32_t phase = t / kPhaseTime;
    const double scale = ((phase & 1) ? kOddScale : kEvenScale) - PhaseLevel(t) * kScaleStep;
    const int32_t width = Trunc(w * scale);
    const int32_t height = Trunc(h * scale);
    return {width, height, Clamp((320 - int64_t{width}) / 2 + Tremor(t)), Clamp((200 - int64_t{height}) / 2)};
}

void WarsPart::Draw(Image& target, uint32_t t) const
{
    const uint32_t phase = t / kPhaseTime;
    const auto a = static_cast<int32_t>(PhaseLevel(t));
    if (t < kEnd && phase < kShrinkingPhases) {  // over a black frame
        const Image& picture = *pictures[phase / 2];
        const Footprint f = Shrink(t, picture.width, picture.height);
        if (phase % 2 == 0)  // fade in
            target.BlendScaledSmoothOverBlack(picture, f.width, f.height, f.x, f.y, a);
        else  // burn out: the darkest tones go first
            target.CopyScaledSmoothBurnt(picture, f.width, f.height, f.x, f.y, static_cast<uint32_t>(a) * 0x010101);
        return;
    }
    target.Clear(0x000000);
    if (t >= kEnd) return;
    // The fourth picture at its natural size; its tremor goes the other way.
    const int32_t x = -Tremor(t);
    target.Blend(*pictures[3], x, 0, phase == kShrinkingPhases ? a : 255 - a);
}
