// CityPart: the flight through the city with its scroll text, the full-frame interlude and the grey city after it.
#include "effects/CityPart.h"

#include "effects/PartMath.h"
#include "effects/PartScene.h"
#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"

namespace {

constexpr uint32_t kTextStart = 5000;
constexpr uint32_t kTextEnd = 20000;
constexpr uint32_t kTextTravel = 15000;
constexpr uint32_t kInterludeIn = 24000;    // the picture fades in over the city
constexpr uint32_t kInterludeHold = 26000;  // the picture alone, the city not drawn
constexpr uint32_t kInterludeOut = 30000;   // the picture fades out over the grey city
constexpr uint32_t kInterludeEnd = 32000;

using effects::kSceneFrameHeight;
using effects::kSceneFrameWidth;
using effects::Level;

}  // namespace

CityPart::CityPart(const Image& scrollText_, const Image& interludePicture_, Scene& scene_)
    : scrollText(scrollText_), interludePicture(interludePicture_), scene(scene_), ready(effects::ReserveDepth(scene_))
{ }

void CityPart::RenderCity(Image& target, uint32_t t)
{
    scene.Animate(camera, t);
    RenderScene(camera, scene, target, effects::kSceneFocal);
}

void CityPart::Draw(Image& target, uint32_t t)
{
    if (t < kInterludeHold) RenderCity(target, t);
    if (t > kInterludeOut) {
        RenderCity(target, t);
        target.Grayscale();
    }

    if (t > kTextStart && t < kTextEnd) {
        const auto h = static_cast<uint32_t>(scrollText.height);
        const uint32_t y = 200 - (t - kTextStart) * (h + 200) / kTextTravel;
        target.BlendAlpha(scrollText, (kSceneFrameWidth - scrollText.width) / 2, effects::Signed(y));
    }

    if (t >= kInterludeIn && t <= kInterludeHold)
        target.Blend(interludePicture, 0, 0, Level((t - kInterludeIn) * 255 / 2000));
    if (t >= kInterludeHold && t <= kInterludeOut) target.Copy(interludePicture, 0, 0);
    if (t >= kInterludeOut && t <= kInterludeEnd)
        target.Blend(interludePicture, 0, 0, Level(255 - (t - kInterludeOut) * 255 / 2000));
}
