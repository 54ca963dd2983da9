// LogoPart: the logo picture under a scrolling mosaic, three flashes of the 3D logo, then the held last frame.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/Image.h"

class Scene;

class LogoPart {
public:
    // Holds references only. Makes a 320x200 copy of the logo picture and hands it to the scene as
    // the texture of its first material (a scene without materials leaves the copy with the part).
    LogoPart(Image& logoPicture, Image& scratch, Scene& scene);

    // False when the texture copy or the scene's working storage could not be made; such a part must not be drawn.
    bool IsReady() const { return ready; }

    // Draws the frame for the local time t (ms) into the 320x200 target. The first call after 16 s
    // keeps what the target holds (the last frame shown) and shows that frame from then on.
    void Draw(Image& target, uint32_t t);

    bool IsHeld() const { return held; }

private:
    void DrawFlash(uint32_t t, uint32_t start, Image& target);
    void DrawMosaic(uint32_t t, Image& target);

    Image& logoPicture;
    Image& scratch;
    Image tile;  // the frame shrunk once for the mosaic's copies
    Scene& scene;
    std::unique_ptr<Image> spareTexture;  // only when the scene has no material to take the copy
    bool held = false;
    bool ready = false;
};
