// Scene records: vertices, faces, keys, camera, materials, meshes and clipped triangles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/Image.h"

struct Vec2 {
    float x, y;
};

struct Vec3 {
    float x, y, z;
};

// Thirteen 32-bit words, the same layout in memory and in the scene file.
struct Vertex {
    uint32_t spare;   // stored, not used
    Vec3 local;       // object space
    float crossTerm;  // -(local.x * local.y), feeds the six-multiplication rotation
    Vec3 world;       // written by Scene::ApplyRotation
    Vec3 view;        // camera space, written by RenderScene
    Vec2 screen;      // projected position in pixels, written by RenderScene
};
static_assert(sizeof(Vertex) == 52, "Vertex is thirteen words");

struct TexCoord {
    float u, v;  // u: 0 left .. 1 right; v: 0 bottom .. 1 top row
};

// 36 bytes, the same layout in memory and in the scene file.
struct Face {
    uint32_t facing;  // 1 when the projected corners run clockwise (or are collinear)
    uint16_t vertexIndex[3];
    uint16_t texCoordIndex[3];
    uint32_t edgeFlags[3];  // outline edge 0-1, 1-2, 2-0 (TexturedOutlined only)
    uint32_t spare;         // not used
    uint32_t direct;        // 1 when drawn from its own corners this frame
};
static_assert(sizeof(Face) == 36, "Face is 36 bytes");

struct MorphKey {
    uint32_t time = 0;                // milliseconds
    std::vector<Vertex> vertices;     // only local and crossTerm are used
    std::vector<TexCoord> texCoords;  // stored, not used
};

// Thirteen reals; the caller of Scene::Animate and RenderScene owns it.
struct Camera {
    Vec3 position;
    float spareA[3];
    Vec3 angles;  // radians
    float spareB[4];
};
static_assert(sizeof(Camera) == 52, "Camera is thirteen reals");

struct CameraKey {
    uint32_t time;  // milliseconds
    Camera camera;
};
static_assert(sizeof(CameraKey) == 56, "CameraKey is 56 bytes");

// One corner of a clipped polygon: screen position, raw texture coordinates, camera-space depth.
struct ClipCorner {
    float sx, sy, u, v, z;
};

struct ClippedTriangle {
    uint32_t materialIndex;
    ClipCorner corners[3];
    uint32_t facing;
};

enum class MaterialType : uint32_t {
    Points = 0,
    Wire = 1,
    WireDirect = 2,
    Textured = 3,
    TexturedOutlined = 4,
};

struct Material {
    uint32_t type = 0;           // a MaterialType value; any other value draws outlines
    char firstText[64] = {};     // stored, not used
    char secondText[64] = {};    // stored, not used
    char textureName[256] = {};  // archive entry of the texture picture
    uint16_t spare16 = 0;
    uint32_t colour = 0;  // 0x00RRGGBB for points and outlines
    uint32_t spare32 = 0;
    uint32_t cullBackFaces = 0;  // non-zero: faces with facing 1 are not drawn
    uint8_t spare8 = 0;
    std::unique_ptr<Image> texture;  // owned; empty until textures are loaded
    uint32_t spareA = 0;
    uint32_t spareB = 0;
};

struct SceneObject {
    uint32_t materialIndex = 0;
    std::vector<Vertex> vertices;
    std::vector<TexCoord> texCoords;
    std::vector<Face> faces;
    Vec3 position = {0, 0, 0};
    float spare[3] = {0, 0, 0};  // stored, not used
    Vec3 rotation = {0, 0, 0};   // Euler angles about x, y, z
    char name[16] = {};
    std::vector<MorphKey> morphKeys;  // ascending time
};

// -(x * y): the per-vertex term that lets the rotation use six multiplications.
inline float CrossTerm(const Vec3& p)
{
    return -(p.x * p.y);
}
