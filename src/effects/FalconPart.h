// FalconPart: the falcon scene entering through a mask, its scroll texts, the motion trail and the centre text.
#pragma once

#include <cstdint>

#include "engine3d/SceneTypes.h"
#include "imaging/Image.h"

class Scene;

class FalconPart {
public:
    // Holds references only; the pictures, the mask, the scratch image and the scene belong to the caller.
    FalconPart(const Image& scrollText, const Image& centreText, const Image& mask, Image& scratch, Scene& scene);

    // False when the scene's working storage could not be made; such a part must not be drawn.
    bool IsReady() const { return ready; }

    // Draws the frame for the local time t (ms) over what the 320x200 target holds. The scratch
    // image keeps the previous frame for the trail; a target that is the scratch image itself
    // is left as the trail steps found it.
    void Draw(Image& target, uint32_t t);

    bool HasTrail() const { return trail; }

private:
    void DrawScrollText(Image& target, uint32_t t);
    void KeepTrail(Image& target, bool blend, uint32_t level);
    void DrawCentreText(Image& target, uint32_t t);

    const Image& scrollText;
    const Image& centreText;
    const Image& mask;
    Image& scratch;
    Scene& scene;
    Camera camera = {};
    bool trail = false;
    bool ready = false;
};
