// FlowerEndPart: the closing flower scene draining to grey.
#include "effects/FlowerEndPart.h"

#include "effects/PartScene.h"
#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"
#include "imaging/PixelKernels.h"

namespace {

constexpr uint32_t kDrainTime = 12000;  // the grey copy rises from level 128 to 254, then grey only

}  // namespace

FlowerEndPart::FlowerEndPart(Image& scratch_, Scene& scene_)
    : scratch(scratch_), scene(scene_), ready(effects::ReserveDepth(scene_))
{ }

bool FlowerEndPart::CoversWhole(const Image& target) const
{
    return scratch.IsUsable() && target.IsUsable() && scratch.width == target.width &&
        scratch.height == target.height && !scratch.hasAlpha;
}

void FlowerEndPart::Draw(Image& target, uint32_t t)
{
    scene.Animate(camera, t);
    RenderScene(camera, scene, scratch, effects::kSceneFocal);  // over what the scratch image holds
    if (CoversWhole(target)) {
        // The copy, the grey and the blend of each row in one pass over it: what target.Copy(scratch),
        // scratch.Grayscale() and target.Blend(scratch, level) give; once drained, the grey alone.
        const uint32_t level = t < kDrainTime ? static_cast<uint32_t>(effects::Level(128 + t * 127 / kDrainTime)) : 256;
        for (int32_t y = 0; y < scratch.height; ++y)
            imaging::GreyMixRow(scratch.pixels.get() + scratch.rowOffsets[y],
                                target.pixels.get() + target.rowOffsets[y], scratch.width, level);
        target.ClearError();
    } else if (t < kDrainTime) {
        target.Copy(scratch, 0, 0);
        scratch.Grayscale();
        target.Blend(scratch, 0, 0, effects::Level(128 + t * 127 / kDrainTime));
    } else {
        scratch.Grayscale();
        target.Copy(scratch, 0, 0);
    }
    effects::BlackenEdges(target);  // bottom row and right column
}
