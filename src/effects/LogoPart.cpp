// LogoPart: the logo picture under a scrolling mosaic, three flashes of the 3D logo, then the held last frame.
#include "effects/LogoPart.h"

#include <new>

#include "effects/MosaicBlend.h"
#include "effects/PartScene.h"
#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"

namespace {

constexpr uint32_t kHoldAfter = 16000;
constexpr uint32_t kFlashStarts[] = {2000, 5000, 8000};
constexpr uint32_t kFlashLength = 1000;
constexpr uint32_t kShapeStart = 3000;  // the shapes run backwards at triple speed from here
constexpr uint32_t kShapeSpeed = 3;
constexpr float kQuarterTurn = 1.570796f;  // the single-precision value 0x3FC90FD8
constexpr float kCameraDistance = -280.0f;

using effects::kSceneFrameHeight;
using effects::kSceneFrameWidth;

}  // namespace

LogoPart::LogoPart(Image& logoPicture_, Image& scratch_, Scene& scene_)
    : logoPicture(logoPicture_), scratch(scratch_), scene(scene_)
{
    std::unique_ptr<Image> texture(new (std::nothrow) Image(kSceneFrameWidth, kSceneFrameHeight));
    if (!texture || !texture->IsUsable()) return;
    texture->Copy(logoPicture, 0, 0);
    if (scene.materials.empty())
        spareTexture = std::move(texture);
    else
        scene.materials[0].texture = std::move(texture);
    ready = effects::ReserveDepth(scene);
}

void LogoPart::Draw(Image& target, uint32_t t)
{
    if (t > kHoldAfter) {
        if (!held) {
            logoPicture.Blit(target, 0, 0);  // the frame on screen becomes the picture
            held = true;
        }
        target.Blit(logoPicture, 0, 0);
        return;
    }

    target.Blit(logoPicture, 0, 0);
    for (const uint32_t start : kFlashStarts)
        if (t >= start && t < start + kFlashLength) DrawFlash(t, start, target);
    DrawMosaic(t, target);
}

void LogoPart::DrawFlash(uint32_t t, uint32_t start, Image& target)
{
    Camera camera = {};
    scene.Animate(camera, kShapeStart - kShapeSpeed * (t - start));  // scene time 3000 ... 3
    camera.position = {0.0f, 0.0f, kCameraDistance};
    camera.angles = {kQuarterTurn, 0.0f, 0.0f};
    RenderScene(camera, scene, scratch, effects::kSceneFocal);  // over the mosaic of the previous frame
    target.Blend(scratch, 0, 0, 128);
    effects::BlackenEdges(target);  // bottom row and right column
}

void LogoPart::DrawMosaic(uint32_t t, Image& target)
{
    // Thirty-five overlapping copies of the frame shrunk to 96x60; keyed black keeps older content.
    effects::LayShrunkCopies(scratch, target, tile, 96, 60, 50, 40, kSceneFrameWidth, kSceneFrameHeight, true);

    const uint32_t k = t / 16;
    const auto xo = static_cast<int32_t>(k % kSceneFrameWidth);
    const auto yo = static_cast<int32_t>(k % kSceneFrameHeight);
    effects::BlendMosaicTurned(target, scratch, xo, yo, 32);
}
