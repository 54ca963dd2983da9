// FlowerPart: the 2D opening (background and scroll text), then the flower scene with its title and flower picture.
#pragma once

#include <cstdint>

#include "engine3d/SceneTypes.h"
#include "imaging/Image.h"

class DivisionTables;
class Scene;

class FlowerPart {
public:
    // Holds references only; the pictures, the scene and the tables belong to the caller.
    FlowerPart(Image& scrollText, Image& background, Image& titleText, Image& flowerPicture, Scene& scene,
               const DivisionTables& divisionTables);

    // False when the scene's working storage could not be made; such a part must not be drawn.
    bool IsReady() const { return ready; }

    // Draws the frame for the local time t (ms) into the 320x200 target, cleared by the caller.
    void Draw(Image& target, uint32_t t);
    // What target.Clear(0x000000) and then Draw give; the opening's backdrop is laid over black
    // in one pass.
    void DrawOverBlack(Image& target, uint32_t t);
    // Frees the scene and shrinks the scroll text, the title text and the flower picture to 1x1;
    // the background keeps its size. The part must not be drawn afterwards.
    void Release();

private:
    void DrawOpening(Image& target, uint32_t t);
    void DrawScrollText(Image& target, uint32_t t);
    void DrawScene(Image& target, uint32_t t);

    Image& scrollText;
    Image& background;
    Image& titleText;
    Image& flowerPicture;
    Scene& scene;
    const DivisionTables& tables;
    Camera camera = {};
    bool ready = false;
};
