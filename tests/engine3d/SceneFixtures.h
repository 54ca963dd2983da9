// Small scenes built in the tests: one triangle object with given screen corners, pixel helpers.
#pragma once

#include <cstdint>
#include <string>

#include "engine3d/Scene.h"
#include "engine3d/SceneWriter.h"
#include "imaging/Image.h"

namespace fixtures {

// A scene holding one material of `type` and one object with a single face over vertices 0, 1, 2
// (texture coordinates 0, 1, 2), the clipped array prepared as the loader does.
inline Scene OneFace(uint32_t type, uint32_t cull = 0)
{
    SceneWriter w("one face");
    const uint32_t m = w.AddMaterial(type, 0x00FF8040, "", cull);
    const uint32_t o = w.AddObject("tri", m);
    for (int k = 0; k < 3; ++k) {
        w.AddVertex(o, {0, 0, 0});
        w.AddTexCoord(o, 0.1f * k, 0.2f * k);
    }
    w.AddFace(o, {0, 1, 2}, {0, 1, 2});
    w.scene.clipped.Prepare(1000, 2000, 1000000);
    return std::move(w.scene);
}

// Places the face's corners on screen at depth z (as projection would leave them).
inline void PlaceCorners(Scene& scene, const float xy[6], float z = 10.0f)
{
    for (int k = 0; k < 3; ++k) {
        Vertex& v = scene.objects[0].vertices[k];
        v.screen = {xy[2 * k], xy[2 * k + 1]};
        v.view = {0, 0, z};
    }
}

inline uint32_t Pixel(const Image& img, int x, int y)
{
    return img.pixels[img.rowOffsets[y] + x];
}

// One character per pixel: '1' where the pixel equals colour, '.' elsewhere.
inline std::string Map(const Image& img, uint32_t colour)
{
    std::string s;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) s += Pixel(img, x, y) == colour ? '1' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace fixtures
