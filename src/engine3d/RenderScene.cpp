// RenderScene: view transform, projection, facing, clipping and drawing of an animated scene.
#include "engine3d/RenderScene.h"

#include <algorithm>
#include <new>

#include "engine3d/ClipScene.h"
#include "engine3d/DrawLine.h"
#include "engine3d/Float4.h"
#include "engine3d/Scene.h"
#include "engine3d/TexturedFill.h"
#include "imaging/Image.h"
#include "numeric/Trig.h"

namespace {

// Camera space and screen position of every vertex: view = Rx(p) Ry(q) Rz(r) world - position.
void Project(const Camera& camera, Scene& scene, const Image& target, float focal)
{
    // The angles turn the world about z first, then y, then x. The position is subtracted after
    // that rotation, so it is measured along the camera's own turned axes, not along the world's.
    const float sp = numeric::Sin(camera.angles.x), cp = numeric::Cos(camera.angles.x);
    const float sq = numeric::Sin(camera.angles.y), cq = numeric::Cos(camera.angles.y);
    const float sr = numeric::Sin(camera.angles.z), cr = numeric::Cos(camera.angles.z);
    const float m00 = cq * cr, m01 = -cq * sr, m02 = sq;
    const float m10 = cp * sr + sp * sq * cr, m11 = cp * cr - sp * sq * sr, m12 = -sp * cq;
    const float m20 = sp * sr - cp * sq * cr, m21 = sp * cr + cp * sq * sr, m22 = cp * cq;
    // View x = 0 and y = 0 land on a whole pixel because the halving drops the remainder: a width
    // of 641 gives 320.
    const float halfWidth = static_cast<float>(target.width >> 1);
    const float halfHeight = static_cast<float>(target.height >> 1);
    const Vec3 p = camera.position;
    // Written once for both Float4 and float, so the two paths cannot drift apart; m widens a
    // matrix term to the operand type. With f = 512, vx = 1, vz = 4 and hw = 320, sx is 512 * 1 /
    // 4 + 320 = 448.
    const auto project = [&](auto x, auto y, auto z, auto m, auto px, auto py, auto pz, auto f, auto hw, auto hh,
                             auto& vx, auto& vy, auto& vz, auto& sx, auto& sy) {
        vx = m(m00) * x + m(m01) * y + m(m02) * z - px;
        vy = m(m10) * x + m(m11) * y + m(m12) * z - py;
        vz = m(m20) * x + m(m21) * y + m(m22) * z - pz;
        sx = f * vx / vz + hw;  // no test on z: ClipScene drops
        sy = f * vy / vz + hh;  // faces at or behind the camera
    };
    using engine3d::Float4;
    const auto all = [](float a) { return Float4::All(a); };
    for (SceneObject& object : scene.objects) {
        Vertex* v = object.vertices.data();
        const size_t n = object.vertices.size();
        size_t i = 0;
        // Four vertices at a time, one in each lane: every lane the same operations as one vertex alone.
        for (; i + 4 <= n; i += 4) {
            // Each load takes four words from world.x, so Vertex must keep x, y and z adjacent
            // with a readable word behind them. After the transpose x, y and z each hold one
            // coordinate of four vertices, and the fourth row is ignored.
            Float4 x = Float4::Load(&v[i].world.x), y = Float4::Load(&v[i + 1].world.x);
            Float4 z = Float4::Load(&v[i + 2].world.x), unused = Float4::Load(&v[i + 3].world.x);
            Float4::Transpose(x, y, z, unused);
            Float4 vx, vy, vz, sx, sy;
            project(x, y, z, all, all(p.x), all(p.y), all(p.z), all(focal), all(halfWidth), all(halfHeight), vx, vy, vz,
                    sx, sy);
            // Screen y is the fifth result and the transpose takes only four rows, so it goes
            // through memory and is written vertex by vertex.
            alignas(16) float screenY[4];
            sy.Store(screenY);
            Float4::Transpose(vx, vy, vz, sx);  // view x, y, z and screen x of each vertex: adjacent words
            // From here the names no longer fit: vx holds the record of vertex i, vy that of i +
            // 1, and so on. Each store also fills screen.x, which relies on screen following view
            // directly in Vertex.
            vx.Store(&v[i].view.x);
            vy.Store(&v[i + 1].view.x);
            vz.Store(&v[i + 2].view.x);
            sx.Store(&v[i + 3].view.x);
            for (int k = 0; k < 4; ++k) v[i + k].screen.y = screenY[k];
        }
        const auto one = [](float a) { return a; };
        // The 0 to 3 vertices left over: with n = 10 the lanes cover 0 to 7 and this loop takes 8
        // and 9.
        for (; i < n; ++i)
            project(v[i].world.x, v[i].world.y, v[i].world.z, one, p.x, p.y, p.z, focal, halfWidth, halfHeight,
                    v[i].view.x, v[i].view.y, v[i].view.z, v[i].screen.x, v[i].screen.y);
    }
}

// facing = 1 when the projected corners run clockwise on screen (or are collinear).
void MarkFacing(Scene& scene)
{
    for (SceneObject& object : scene.objects)
        for (Face& face : object.faces) {
            // Indices are used unchecked here and when drawing; Scene::CheckLimits is what refuses
            // one beyond the object's vertices.
            const Vec2& a = object.vertices[face.vertexIndex[0]].screen;
            const Vec2& b = object.vertices[face.vertexIndex[1]].screen;
            const Vec2& c = object.vertices[face.vertexIndex[2]].screen;
            // Twice the signed area, with y pointing down. Corners (0,0), (10,0), (0,10) give 100
            // and face the viewer; swapping the last two gives -100. A NaN from a corner at z = 0
            // fails the comparison and counts as facing, so this flag alone does not exclude such
            // a face.
            const float d = (c.y - b.y) * (c.x - a.x) - (c.y - a.y) * (c.x - b.x);
            face.facing = d < 0.0f ? 0 : 1;
        }
}

void Point(Image& target, float sx, float sy, uint32_t colour)
{
    const int32_t x = static_cast<int32_t>(sx), y = static_cast<int32_t>(sy);  // on target: no overflow
    // A corner exactly on the right border is dropped here: at width 640, sx = 640.0 gives x =
    // 640, one past the row.
    if (x >= 0 && x < target.width && y >= 0 && y < target.height) target.pixels[target.rowOffsets[y] + x] = colour;
}

void Outline(Image& target, const Vec2& a, const Vec2& b, const Vec2& c, uint32_t colour)
{
    DrawWireTriangle(target, static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                     static_cast<int32_t>(b.y), static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), colour);
}

void DrawDirect(Scene& scene, Image& target, float* depth)
{
    for (const SceneObject& object : scene.objects) {
        const Material& material = scene.materials[object.materialIndex];
        const MaterialType type = static_cast<MaterialType>(material.type);
        for (const Face& face : object.faces) {
            // ClipScene has set this flag for the current frame; the pieces of faces it cut come
            // from DrawClipped instead.
            if (!face.direct) continue;
            const Vec2* s[3] = {&object.vertices[face.vertexIndex[0]].screen,
                                &object.vertices[face.vertexIndex[1]].screen,
                                &object.vertices[face.vertexIndex[2]].screen};
            switch (type) {
            case MaterialType::Points:
                for (const Vec2* p : s) Point(target, p->x, p->y, material.colour);
                break;
            case MaterialType::Textured:
                DrawTexturedFace(target, face, object.vertices, object.texCoords, material, depth);
                break;
            case MaterialType::TexturedOutlined:
                DrawTexturedFace(target, face, object.vertices, object.texCoords, material, depth);
                // Edge k runs from corner k to the next, so k = 2 closes the triangle back to
                // corner 0. The lines follow the fill to lie on top of it, but they leave no
                // depth, so a textured face drawn later can cover them.
                for (int k = 0; k < 3; ++k)
                    if (face.edgeFlags[k]) {
                        const Vec2& a = *s[k];
                        const Vec2& b = *s[(k + 1) % 3];
                        DrawLine(target, static_cast<int32_t>(a.x), static_cast<int32_t>(a.y),
                                 static_cast<int32_t>(b.x), static_cast<int32_t>(b.y), material.colour);
                    }
                break;
            default:  // Wire, WireDirect and any other value
                Outline(target, *s[0], *s[1], *s[2], material.colour);
                break;
            }
        }
    }
}

void DrawClipped(Scene& scene, Image& target, float* depth)
{
    for (uint32_t i = 0; i < scene.clippedCount; ++i) {
        const ClippedTriangle& t = scene.clipped.items[i];  // counted records lie within the storage
        const Material& material = scene.materials[t.materialIndex];
        const Vec2 s[3] = {
            {t.corners[0].sx, t.corners[0].sy}, {t.corners[1].sx, t.corners[1].sy}, {t.corners[2].sx, t.corners[2].sy}};
        switch (static_cast<MaterialType>(material.type)) {
        case MaterialType::Points:
            for (const Vec2& p : s) Point(target, p.x, p.y, 0x000000FF);
            break;
        case MaterialType::Wire: Outline(target, s[0], s[1], s[2], material.colour); break;
        // Faces of this type appear only when drawn whole; once cut at the border they leave
        // nothing.
        case MaterialType::WireDirect: break;
        case MaterialType::Textured:
        // Both textured types are only filled here, without edge lines.
        case MaterialType::TexturedOutlined: DrawTexturedClipped(target, t, material, depth); break;
        default: Outline(target, s[0], s[1], s[2], 0x00FFFFFF); break;
        }
    }
}

}  // namespace

// The order of the passes is fixed: facing needs the screen positions, clipping needs both, and
// drawing needs the direct flags and triangles that clipping leaves.
void RenderScene(const Camera& camera, Scene& scene, Image& target, float focal)
{
    if (!target.IsUsable()) return;
    const size_t pixelCount = static_cast<size_t>(target.width) * static_cast<size_t>(target.height);
    try {
        // The buffer only grows. After a 640 x 480 target (307200 floats), a 320 x 240 one uses
        // the first 76800.
        if (scene.depthBuffer.size() < pixelCount) scene.depthBuffer.resize(pixelCount);
    } catch (const std::bad_alloc&) {
        // Without a depth buffer nothing is drawn and the target keeps its contents.
        return;
    }
    float* depth = scene.depthBuffer.data();
    // Zero is the 1/z of a point infinitely far away, so anything in front of the camera is
    // nearer.
    std::fill(depth, depth + pixelCount, 0.0f);

    Project(camera, scene, target, focal);
    MarkFacing(scene);
    ClipScene(scene, target);
    // Both drawing passes share one depth buffer, not cleared between them, so whole and cut
    // textured faces hide each other correctly.
    DrawDirect(scene, target, depth);
    DrawClipped(scene, target, depth);
}
