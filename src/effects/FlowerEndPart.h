// FlowerEndPart: the closing flower scene draining to grey.
#pragma once

#include <cstdint>

#include "engine3d/SceneTypes.h"
#include "imaging/Image.h"

class Scene;

class FlowerEndPart {
public:
    // Holds references only; the scratch image and the scene belong to the caller.
    FlowerEndPart(Image& scratch, Scene& scene);

    // False when the scene's working storage could not be made; such a part must not be drawn.
    bool IsReady() const { return ready; }

    // Draws the frame for the local time t (ms) into the 320x200 target, rendering through the
    // scratch image, which is left holding the grey render.
    void Draw(Image& target, uint32_t t);

    // True when Draw writes every pixel of the target, whatever it held (a target of the scratch
    // image's size, a scratch image without alpha): clearing it first would change nothing.
    bool CoversWhole(const Image& target) const;

private:
    Image& scratch;
    Scene& scene;
    Camera camera = {};
    bool ready = false;
};
