// FalconPart: the falcon scene entering through a mask, its scroll texts, the motion trail and the centre text.
#include "effects/FalconPart.h"

#include "effects/PartMath.h"
#include "effects/PartScene.h"
#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"
#include "imaging/PixelKernels.h"

namespace {

constexpr uint32_t kShapeLoop = 5600;  // the wing beat repeats; the camera track does not
constexpr uint32_t kEntryEnd = 6000;   // mask transition over the previous frame
constexpr uint32_t kTextStart = 8000;
constexpr uint32_t kTextEnd = 18000;
constexpr uint32_t kTextTravel = 10000;
constexpr uint32_t kTrailRiseEnd = 10000;
constexpr uint32_t kTrailEnd = 27000;
constexpr uint32_t kLongTrailEnd = 60000;
constexpr uint32_t kCentreIn = 35000;
constexpr uint32_t kCentreHold = 37000;
constexpr uint32_t kCentreOut = 39000;
constexpr uint32_t kCentreEnd = 41000;
constexpr uint32_t kHalf = 128;

using effects::kSceneFrameHeight;
using effects::kSceneFrameWidth;
using effects::Level;
using effects::Signed;

}  // namespace

FalconPart::FalconPart(const Image& scrollText_, const Image& centreText_, const Image& mask_, Image& scratch_,
                       Scene& scene_)
    : scrollText(scrollText_), centreText(centreText_), mask(mask_), scratch(scratch_), scene(scene_),
      ready(effects::ReserveDepth(scene_))
{ }

void FalconPart::Draw(Image& target, uint32_t t)
{
    scene.MorphObjects(t % kShapeLoop);
    scene.MoveCamera(camera, t);
    scene.ApplyRotation();

    if (t < kEntryEnd) {
        RenderScene(camera, scene, scratch, effects::kSceneFocal);
        target.FadeByMask(scratch, mask, 0, 0, Level(t * 255 / kEntryEnd));
        effects::BlackenEdges(target);  // bottom row and right column
    } else {
        RenderScene(camera, scene, target, effects::kSceneFocal);
    }

    if (t > kTextStart && t < kTextEnd) DrawScrollText(target, t);

    if (t > kTextStart && t < kTrailRiseEnd) {
        KeepTrail(target, trail, (t - kTextStart) * kHalf / 2000);
        trail = true;
    } else if (t > kTrailRiseEnd && t < kTrailEnd) {
        KeepTrail(target, trail, kHalf);
        trail = true;
    } else if (t > kTrailEnd && t < kLongTrailEnd && t != kCentreIn && t != kCentreHold && t != kCentreOut &&
               t != kCentreEnd) {
        KeepTrail(target, true, kHalf);  // the scratch image has held a frame since the earlier steps
        DrawCentreText(target, t);
    }
}

void FalconPart::DrawScrollText(Image& target, uint32_t t)
{
    // Both start at y = 200 and have left the frame after 10 s; the larger copy moves faster.
    const uint32_t w = static_cast<uint32_t>(scrollText.width);
    const uint32_t h = static_cast<uint32_t>(scrollText.height);
    const int32_t largeWidth = effects::Trunc(1.5 * w);
    const int32_t largeHeight = effects::Trunc(1.5 * h);
    const auto largeTravel = static_cast<uint32_t>(effects::Trunc(1.5 * h + 200));
    const uint32_t elapsed = t - kTextStart;
    target.BlendScaled(scrollText, largeWidth, largeHeight, 0, Signed(200 - elapsed * largeTravel / kTextTravel), 64);
    target.BlendAlpha(scrollText, 0, Signed(200 - elapsed * (h + 200) / kTextTravel));
}

void FalconPart::KeepTrail(Image& target, bool blend, uint32_t level)
{
    // The previous finished frame at the given strength, then this frame kept for the next call.
    // Drawn into the scratch image itself, the step would give back the same pixels.
    if (&target == &scratch) return;
    const bool onePass = blend && !scratch.keyMode && !scratch.hasAlpha && target.IsUsable() && scratch.IsUsable() &&
        scratch.width == target.width && scratch.height == target.height;
    if (onePass) {  // both steps while each pixel is at hand (rows follow each other without gaps)
        target.ClearError();
        scratch.ClearError();
        imaging::BlendConstBackRow(target.pixels.get(), scratch.pixels.get(), target.width * target.height,
                                   static_cast<uint32_t>(Level(level)));
        return;
    }
    if (blend) target.Blend(scratch, 0, 0, Level(level));
    scratch.Blit(target, 0, 0);
}

void FalconPart::DrawCentreText(Image& target, uint32_t t)
{
    const int32_t cx = (kSceneFrameWidth - centreText.width) >> 1;
    const int32_t cy = (kSceneFrameHeight - centreText.height) >> 1;
    if (t > kCentreIn && t < kCentreHold)
        target.Blend(centreText, cx, cy, Level((t - kCentreIn) * 255 / 2000));
    else if (t > kCentreHold && t < kCentreOut)
        target.BlendAlpha(centreText, cx, cy);
    else if (t > kCentreOut && t < kCentreEnd)
        target.Blend(centreText, cx, cy, Level(255 - (t - kCentreOut) * 255 / 2000));
}
