// SceneKit: the small toolkit the scene generators share: numbers, meshes, camera tracks, texture painting.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "engine3d/SceneWriter.h"

class Image;

namespace scenes {

constexpr float kPi = 3.14159265f;

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
inline float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalize(Vec3 a)
{
    const float l = Length(a);
    return l > 0 ? a * (1.0f / l) : Vec3{0, 0, 1};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t)
{
    return a + (b - a) * t;
}
inline float Smooth(float t)
{
    return SmoothStep(0, 1, t);
}
inline Rgb Scale(Rgb c, float k)
{
    return c * k;
}

// Mesh building on one object of a SceneWriter. World "up" is -y (the unrotated camera's screen up).
// A face is seen from the side its normal (b - a) x (c - a) points to.
struct Mesh {
    SceneWriter& writer;
    uint32_t object;

    uint16_t Vertex(Vec3 p) { return uint16_t(writer.AddVertex(object, p)); }
    uint16_t Tex(float u, float v) { return uint16_t(writer.AddTexCoord(object, u, v)); }
    void Triangle(uint16_t a, uint16_t b, uint16_t c, uint16_t ta, uint16_t tb, uint16_t tc,
                  std::array<uint32_t, 3> edges = {0, 0, 0})
    {
        writer.AddFace(object, {a, b, c}, {ta, tb, tc}, edges);
    }
    // Quad a b c d in order around its front side; sides marks the outlined sides a-b, b-c, c-d, d-a
    // (the diagonal a-c never is).
    void Quad(const uint16_t v[4], const uint16_t t[4], std::array<bool, 4> sides)
    {
        Triangle(v[0], v[1], v[2], t[0], t[1], t[2], {sides[0], sides[1], 0});
        Triangle(v[0], v[2], v[3], t[0], t[2], t[3], {0, sides[2], sides[3]});
    }
    void Quad(const uint16_t v[4], const uint16_t t[4], bool outlined = false)
    {
        Quad(v, t, {outlined, outlined, outlined, outlined});
    }
    // A grid of nu x nv quads over the patch corner + s * e1 + t * e2 (front side along e1 x e2), the
    // whole texture stretched over it once. Returns the index of its first vertex (row-major, nu + 1 wide).
    uint16_t Patch(Vec3 corner, Vec3 e1, Vec3 e2, int nu, int nv, bool outlined = false);
    // Texture coordinates and faces of a grid of columns x rows quads whose vertices start at first,
    // (columns + 1) to a row; the texture is stretched over the whole grid.
    void Grid(uint16_t first, int columns, int rows, bool outlined = false);
    // Points given three at a time, each three one face (for materials drawn as points).
    void Specks(const std::vector<Vec3>& corners);
    size_t VertexCount() const { return writer.scene.objects[object].vertices.size(); }
    std::vector<Vec3> Shape() const;  // the current local positions, in vertex order
};

// A camera pose: the eye in world space looking at target, the horizon level.
struct Pose {
    Vec3 eye, target;
};
// The camera record that shows pose (angles about x and y, no roll; position in camera axes).
Camera CameraFor(const Pose& pose);

// Writes a camera track covering 0 … lastTime ms: keys every step ms, each holding the pose of one
// step earlier, so that the B-spline (which runs one key ahead) shows pose(t) at time t. Two spare keys
// follow, so every time up to lastTime lies below the third-last key. Yaw is unwrapped between keys.
void AddCameraTrack(SceneWriter& writer, uint32_t lastTime, uint32_t step, const std::function<Pose(float)>& pose);

// Resizes image to width x height and sets every pixel to shade(x / width, y / height) (y = 0 at the top).
void Paint(Image& image, int width, int height, const std::function<Rgb(float, float)>& shade);

}  // namespace scenes
