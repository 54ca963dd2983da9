// Small scenes and pictures for the 3D part tests: a textured square seen straight on, pixel helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EffectsFixtures.h"
#include "engine3d/Scene.h"
#include "engine3d/SceneLoader.h"
#include "engine3d/SceneWriter.h"
#include "imaging/Image.h"

namespace fixtures {

constexpr uint32_t kSquareColour = 0x00C08040;  // grey value (0xC0 + 0x80 + 0x40) / 3 = 0x80

enum class Plane { Facing, Floor };  // square across x, y (camera looking along z) or across x, z

struct SquareOptions {
    Plane plane = Plane::Facing;
    float half = 40.0f;  // 40 units at distance 280 cover screen x 87 ... 233, y 27 ... 173
    std::vector<std::pair<uint32_t, float>> shapeKeys;  // (time, half size) morph keys
    bool withCamera = true;                             // one camera key: position (0, 0, -280), no turn
    bool withFaces = true;
};

inline std::vector<Vec3> SquareCorners(Plane plane, float h)
{
    if (plane == Plane::Floor) return {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    return {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
}

// Loads a one-square scene through the loader (as start-up does) and gives its material a solid texture.
inline bool LoadSquare(Scene& scene, const SquareOptions& options = {})
{
    SceneWriter w("square");
    const uint32_t m = w.AddMaterial(MaterialType::Textured, 0xFFFFFF, "data\\3d\\square.jpg");
    const uint32_t o = w.AddObject("square", m);
    for (const Vec3& c : SquareCorners(options.plane, options.half)) w.AddVertex(o, c);
    w.AddTexCoord(o, 0, 0);
    w.AddTexCoord(o, 1, 0);
    w.AddTexCoord(o, 1, 1);
    w.AddTexCoord(o, 0, 1);
    if (options.withFaces) {
        w.AddFace(o, {0, 1, 2}, {0, 1, 2});
        w.AddFace(o, {0, 2, 3}, {0, 2, 3});
    }
    for (const auto& key : options.shapeKeys) w.AddMorphKey(o, key.first, SquareCorners(options.plane, key.second));
    if (options.withCamera) w.AddCameraKey(0, {0, 0, -280}, {0, 0, 0});
    std::vector<uint8_t> bytes;
    std::string error;
    SceneLoader loader;
    if (!w.Build(bytes, error) || !loader.LoadFromMemory(scene, bytes.data(), bytes.size())) return false;
    scene.materials[0].texture = std::make_unique<Image>(4, 4);
    scene.materials[0].texture->Clear(kSquareColour);
    return true;
}

// (d * (256 - L) + s * L) >> 8 on each colour channel.
inline uint32_t Mix(uint32_t d, uint32_t s, uint32_t level)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (d >> shift) & 0xFF, b = (s >> shift) & 0xFF;
        out |= ((a * (256 - level) + b * level) >> 8) << shift;
    }
    return out;
}

inline uint32_t Grey(uint32_t c)
{
    const uint32_t g = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    return g * 0x010101u;
}

inline bool EdgesBlack(const Image& img)
{
    for (int32_t x = 0; x < img.width; ++x)
        if (Rgb(img, x, img.height - 1) != 0) return false;
    for (int32_t y = 0; y < img.height; ++y)
        if (Rgb(img, img.width - 1, y) != 0) return false;
    return true;
}

}  // namespace fixtures
