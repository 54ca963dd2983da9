// Logo: the makers' logo picture cut into square tiles. At 0 ms the tiles lie together in the plane
// that the logo part's fixed camera sees as exactly the 320x200 picture; by 3000 ms they have
// tumbled apart, so the part, playing the keys backwards, shows them flying together.
#include "SceneScripts.h"

#include "SceneKit.h"
#include "manifest/ShowManifest.h"

namespace scenes {

namespace {

// The logo part looks along +y from 280 units away with focal 512: the plane y = 0 shows
// 280 / 512 units per pixel, world x to the right and world z upwards.
constexpr float kUnitsPerPixel = 280.0f / 512.0f;
constexpr int kTile = 20, kColumns = 320 / kTile, kRows = 200 / kTile;
constexpr uint32_t kKeyStep = 250, kLastKey = 3000;

Vec3 PicturePoint(float px, float py)
{
    return {(px - 160) * kUnitsPerPixel, 0, (100 - py) * kUnitsPerPixel};
}

// Where the tiles are at time t: each turns about its own axis and drifts away along its own
// path, later tiles starting later (the part plays this backwards, so they arrive in waves). All
// stay in place until the second key, so that the last frames of the flash show the whole picture.
std::vector<Vec3> TilesAt(float t)
{
    Prng random(0x7A51u);
    std::vector<Vec3> shape;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const float delay = random.Range(float(kKeyStep) + 10, 1100), spin = random.Range(2, 6),
                        tumble = random.Range(-3, 3);
            const Vec3 drift = {random.Range(-1, 1), random.Range(-1.2f, 0.6f), random.Range(-1, 1)};
            const float k = Smooth((t - delay) / (float(kLastKey) - delay));
            const float px = float(column * kTile), py = float(row * kTile);
            const Vec3 centre = PicturePoint(px + kTile / 2.0f, py + kTile / 2.0f);
            const Vec3 away = Normalize(centre + Vec3{0, 0, 1} * 0.01f) * 25 + drift * 35;
            const float a = spin * k, b = tumble * k;
            const Vec3 corners[4] = {PicturePoint(px, py + kTile), PicturePoint(px + kTile, py + kTile),
                                     PicturePoint(px + kTile, py), PicturePoint(px, py)};
            for (const Vec3& corner : corners) {
                Vec3 d = corner - centre;
                // Turn about the picture's normal (y), then about x.
                d = {d.x * std::cos(a) - d.z * std::sin(a), d.y, d.x * std::sin(a) + d.z * std::cos(a)};
                d = {d.x, d.y * std::cos(b) - d.z * std::sin(b), d.y * std::sin(b) + d.z * std::cos(b)};
                shape.push_back(centre + away * k + d);
            }
        }
    return shape;
}

bool BuildLogo(std::vector<uint8_t>& bytes, std::string& error)
{
    SceneWriter writer("logo");
    const uint32_t picture = writer.AddMaterial(MaterialType::Textured, 0, manifest::Name(manifest::Asset::GroupLogo));
    Mesh mesh{writer, writer.AddObject("logo", picture)};
    for (const Vec3& p : TilesAt(0)) mesh.Vertex(p);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const float u0 = float(column * kTile) / 320, u1 = float(column * kTile + kTile) / 320;
            const float v0 = 1 - float(row * kTile + kTile) / 200, v1 = 1 - float(row * kTile) / 200;
            const uint16_t first = uint16_t((row * kColumns + column) * 4);
            const uint16_t v[4] = {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)};
            const uint16_t t[4] = {mesh.Tex(u0, v0), mesh.Tex(u1, v0), mesh.Tex(u1, v1), mesh.Tex(u0, v1)};
            mesh.Quad(v, t);
        }
    for (uint32_t t = 0; t <= kLastKey; t += kKeyStep) writer.AddMorphKey(mesh.object, t, TilesAt(float(t)));
    return writer.Build(bytes, error);
}

}  // namespace

void AddLogoScene(std::vector<Asset>& list)
{
    list.push_back(SceneEntry(manifest::Name(manifest::Asset::LogoScene), BuildLogo));
}

}  // namespace scenes
