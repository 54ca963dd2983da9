// CityPart: the flight through the city with its scroll text, the full-frame interlude and the grey city after it.
#pragma once

#include <cstdint>

#include "engine3d/SceneTypes.h"
#include "imaging/Image.h"

class Scene;

class CityPart {
public:
    // Holds references only; the pictures and the scene belong to the caller.
    CityPart(const Image& scrollText, const Image& interludePicture, Scene& scene);

    // False when the scene's working storage could not be made; such a part must not be drawn.
    bool IsReady() const { return ready; }

    // Draws the frame for the local time t (ms) over what the 320x200 target holds.
    void Draw(Image& target, uint32_t t);

private:
    void RenderCity(Image& target, uint32_t t);

    const Image& scrollText;
    const Image& interludePicture;
    Scene& scene;
    Camera camera = {};
    bool ready = false;
};
