// FlowerEndPart: the closing flower scene draining to grey.
#include "effects/FlowerEndPart.h"

#include "effects/PartScene.h"
#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"

namespace {

constexpr uint32_t kDrainTime = 12000;   // the grey copy rises from level 128 to 254, then grey only

}  // namespace

FlowerEndPart::FlowerEndPart(Image& scratch_, Scene& scene_)
    : scratch(scratch_), scene(scene_), ready(effects::ReserveDepth(scene_))
{
}

void FlowerEndPart::Draw(Image& target, uint32_t t)
{
    scene.Animate(camera, t);
    RenderScene(camera, scene, scratch, effects::kSceneFocal);   // over what the scratch image holds
    if (t < kDrainTime) {
        target.Copy(scratch, 0, 0);
        scratch.Grayscale();
        target.Blend(scratch, 0, 0, effects::Level(128 + t * 127 / kDrainTime));
    } else {
        scratch.Grayscale();
        target.Copy(scratch, 0, 0);
    }
    effects::BlackenEdges(target);   // bottom row and right column
}
