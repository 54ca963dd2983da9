// FlowerPart: the 2D opening (background and scroll text), then the flower scene with its title and flower picture.
#include "effects/FlowerPart.h"

#include "effects/PartMath.h"
#include "effects/PartScene.h"
#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"

namespace {

// Times are milliseconds on the part's local clock. DrawScene divides by the literals 3000, 2000
// and 1000, which are the gaps between these marks, so moving a mark means changing its divisor
// too.
constexpr uint32_t kBackgroundRise = 1500;   // background alpha 0 ... 96
constexpr uint32_t kBackgroundFall = 28500;  // 96 ... 1 until the opening ends
constexpr uint32_t kBackgroundLevel = 96;
constexpr uint32_t kScrollTime = 28000;  // the scroll text has left the frame at the top
constexpr uint32_t kSceneStart = 30000;
constexpr uint32_t kFadeEnd = 33000;  // the render rises from black
constexpr uint32_t kTitleSharpenEnd = 35000;
constexpr uint32_t kTitleHoldEnd = 38000;
constexpr uint32_t kTitleMeltEnd = 40000;
constexpr uint32_t kFlowerStart = 44000;
constexpr uint32_t kFlowerHold = 45000;
constexpr uint32_t kFlowerFall = 48000;
constexpr uint32_t kFlowerEnd = 49000;
constexpr uint32_t kFlowerLevel = 196;

using effects::kSceneFrameHeight;
using effects::kSceneFrameWidth;
using effects::Level;

// Expects t below kSceneStart: the falling ramp reaches 0 there, and shortly afterwards the
// unsigned subtraction would wrap.
int32_t BackgroundLevel(uint32_t t)
{
    // Holds between the two ramps. The fall reuses the rise time as its length, since 28500 + 1500
    // is the scene start; t = 29999 gives 96 - 95 = 1.
    uint32_t a = kBackgroundLevel;
    if (t <= kBackgroundRise)
        a = t * kBackgroundLevel / kBackgroundRise;
    else if (t > kBackgroundFall)
        a = kBackgroundLevel - (t - kBackgroundFall) * kBackgroundLevel / kBackgroundRise;
    return Level(a);
}

}  // namespace

// Depth storage is reserved here, so a failure shows in IsReady before the first frame; Draw does
// not check it.
FlowerPart::FlowerPart(Image& scrollText_, Image& background_, Image& titleText_, Image& flowerPicture_, Scene& scene_,
                       const DivisionTables& divisionTables)
    : scrollText(scrollText_), background(background_), titleText(titleText_), flowerPicture(flowerPicture_),
      scene(scene_), tables(divisionTables), ready(effects::ReserveDepth(scene_))
{ }

void FlowerPart::Draw(Image& target, uint32_t t)
{
    if (t < kSceneStart)
        DrawOpening(target, t);
    else
        DrawScene(target, t);
}

void FlowerPart::DrawOverBlack(Image& target, uint32_t t)
{
    if (t >= kSceneStart) {
        target.Clear(0x000000);
        DrawScene(target, t);
        return;
    }
    target.BlendOverBlack(background, 0, 0, BackgroundLevel(t));
    DrawScrollText(target, t);
}

void FlowerPart::DrawOpening(Image& target, uint32_t t)
{
    target.Blend(background, 0, 0, BackgroundLevel(t));
    DrawScrollText(target, t);
}

void FlowerPart::DrawScrollText(Image& target, uint32_t t)
{
    // Starts just below the frame and has left it at the top at 28 s.
    const auto frameHeight = static_cast<uint32_t>(target.height);
    // Multiplying before dividing keeps the steps fine. The unsigned result wraps once the text's
    // top edge passes the frame's, and Signed turns it into a negative row: with heights 200 and
    // 600, t = 14000 gives 200 - 400 = -200.
    const uint32_t y = frameHeight - t * (frameHeight + static_cast<uint32_t>(scrollText.height)) / kScrollTime;
    target.Blend(scrollText, 0, effects::Signed(y), 255);
}

void FlowerPart::DrawScene(Image& target, uint32_t t)
{
    // The scene's own clock starts at zero here, so an earlier t would wrap. Animating comes first
    // because the render takes the same camera and scene.
    scene.Animate(camera, t - kSceneStart);
    RenderScene(camera, scene, target, effects::kSceneFocal);
    // The level is the strength of the black: t = 31500 gives 255 - 127 = 128. The fade ends
    // before the title's first window, so it darkens only the render.
    if (t > kSceneStart && t < kFadeEnd) target.FadeToColor(0x000000, Level(255 - (t - kSceneStart) * 255 / 3000));

    const int32_t cx = (kSceneFrameWidth - titleText.width) / 2;
    const int32_t cy = (kSceneFrameHeight - titleText.height) / 2;
    if (t > kFadeEnd && t < kTitleSharpenEnd) {
        // Radius 255 ... 1: the title sharpens out of a wide blur.
        target.BoxBlurCopy(titleText, tables, Level(255 - (t - kFadeEnd) * 255 / 2000), cx, cy);
    } else if (t > kTitleSharpenEnd && t < kTitleHoldEnd) {
        target.BlendAlpha(titleText, cx, cy);
    } else if (t > kTitleHoldEnd && t < kTitleMeltEnd) {
        // Halfway, at t = 39000, the radius is 127 and the level 128.
        const uint32_t e = (t - kTitleHoldEnd) * 255 / 2000;  // radius 0 ... 254, level 255 ... 1
        target.BoxBlurBlend(titleText, tables, Level(e), cx, cy, Level(255 - e));
    }

    const int32_t fx = (kSceneFrameWidth - flowerPicture.width) / 2;
    const int32_t fy = (kSceneFrameHeight - flowerPicture.height) / 2;
    // The flower starts 4 s after the title has gone, so they never share a frame. The rise gives
    // 98 at t = 44500; the fall runs from 197 to 2.
    if (t >= kFlowerStart && t < kFlowerHold)
        target.Blend(flowerPicture, fx, fy, Level((t - kFlowerStart) * kFlowerLevel / 1000));
    else if (t >= kFlowerHold && t < kFlowerFall)
        target.Blend(flowerPicture, fx, fy, kFlowerLevel);
    else if (t >= kFlowerFall && t < kFlowerEnd)
        target.Blend(flowerPicture, fx, fy, Level(kFlowerLevel + 1 - (t - kFlowerFall) * kFlowerLevel / 1000));
}

void FlowerPart::Release()
{
    // The pictures are the caller's own images, so anything else using them sees the 1x1 size too.
    scene.Release();
    scrollText.Resize(1, 1);
    titleText.Resize(1, 1);
    flowerPicture.Resize(1, 1);
    ready = false;
}
