// RenderScene: view transform, projection, facing, the draw styles and depth order of whole scenes.
#include "engine3d/RenderScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "SceneFixtures.h"

namespace {

using fixtures::Map;
using fixtures::Pixel;

constexpr uint32_t Background = 0xAA000000;

// A camera at the origin looking down +z: world (x, y, 512) lands on screen (x + 160, y + 100).
Camera StraightCamera()
{
    Camera c = {};
    return c;
}

void SetLocal(Vertex& v, Vec3 local)
{
    v.local = local;
    v.crossTerm = CrossTerm(local);  // the rotation relies on it
}

// A scene of one face of the given material type whose corners land on the given screen points.
Scene ScreenFace(uint32_t type, const float xy[6], float z = 512.0f)
{
    Scene scene = fixtures::OneFace(type);
    for (int k = 0; k < 3; ++k)
        SetLocal(scene.objects[0].vertices[k], {(xy[2 * k] - 160) * z / 512, (xy[2 * k + 1] - 100) * z / 512, z});
    scene.ApplyRotation();
    return scene;
}

TEST(RenderScene, ViewTransformAndProjection)
{
    SceneWriter w("projection");
    w.AddMaterial(MaterialType::Points, 0x00FFFFFF);
    const uint32_t o = w.AddObject("o", 0);
    w.AddVertex(o, {0, 0, 0});
    w.AddVertex(o, {1, -2, 232});
    Scene& scene = w.scene;
    scene.ApplyRotation();
    Camera camera = StraightCamera();
    camera.position = {0, 0, -280};
    Image target(320, 200);
    RenderScene(camera, scene, target, 512);
    const Vertex& a = scene.objects[0].vertices[0];
    const Vertex& b = scene.objects[0].vertices[1];
    EXPECT_EQ(a.view.z, 280.0f);
    EXPECT_EQ(a.screen.x, 160.0f);
    EXPECT_EQ(a.screen.y, 100.0f);
    EXPECT_EQ(b.view.z, 512.0f);
    EXPECT_EQ(b.screen.x, 161.0f);
    EXPECT_EQ(b.screen.y, 98.0f);

    // Turned camera: view = Rx(p) Ry(q) Rz(r) world - position.
    camera.angles = {0.3f, -0.7f, 1.1f};
    scene.objects[0].vertices[1].world = {5, -3, 40};
    RenderScene(camera, scene, target, 512);
    const double p = 0.3, q = -0.7, r = 1.1, x = 5, y = -3, z = 40;
    const double x1 = std::cos(r) * x - std::sin(r) * y, y1 = std::sin(r) * x + std::cos(r) * y;      // Rz
    const double x2 = std::cos(q) * x1 + std::sin(q) * z, z2 = -std::sin(q) * x1 + std::cos(q) * z;   // Ry
    const double y3 = std::cos(p) * y1 - std::sin(p) * z2, z3 = std::sin(p) * y1 + std::cos(p) * z2;  // Rx
    EXPECT_NEAR(b.view.x, x2, 1e-4);
    EXPECT_NEAR(b.view.y, y3, 1e-4);
    EXPECT_NEAR(b.view.z, z3 + 280, 1e-4);
}

TEST(RenderScene, FacingFollowsTheScreenWinding)
{
    struct Case {
        float xy[6];
        uint32_t facing;
    } cases[] = {
        {{100, 100, 110, 100, 100, 110}, 1},  // clockwise with y downwards
        {{100, 100, 100, 110, 110, 100}, 0},
        {{100, 100, 105, 105, 110, 110}, 1},  // collinear
    };
    for (const Case& c : cases) {
        Scene scene = ScreenFace(uint32_t(MaterialType::Wire), c.xy);
        Image target(320, 200);
        RenderScene(StraightCamera(), scene, target, 512);
        EXPECT_EQ(scene.objects[0].faces[0].facing, c.facing) << c.xy[2] << "," << c.xy[3];
    }
}

// Each material type drawn whole and clipped, on a 40 x 30 target with a face around (10, 10).
TEST(RenderScene, DrawStylesWholeAndClipped)
{
    const float whole[6] = {10.9f, 20.9f, 30, 20, 20, 5};
    const float clipped[6] = {-5, 10, 30, 10, 30, 25};  // crosses the left border
    struct Case {
        uint32_t type;
        const float* xy;
        uint32_t probeX, probeY, probe;  // one pixel that must hold this colour
        uint32_t colourCount;            // pixels of the material colour
    } cases[] = {
        {uint32_t(MaterialType::Points), whole, 10, 20, 0x00FF8040, 3},
        {uint32_t(MaterialType::Points), clipped, 0, 10, 0x000000FF, 0},  // clipped points are blue
        {uint32_t(MaterialType::WireDirect), clipped, 15, 10, Background, 0},
        {uint32_t(MaterialType::Wire), clipped, 15, 10, 0x00FF8040, 0},
        {7, whole, 20, 20, 0x00FF8040, 0},    // unknown type: outline in the colour
        {7, clipped, 15, 10, 0x00FFFFFF, 0},  // clipped: in white
    };
    for (const Case& c : cases) {
        const float* xy = c.xy;
        Scene scene = ScreenFace(c.type, xy);
        Image target(40, 30);
        target.Clear(Background);
        for (int k = 0; k < 3; ++k)  // same screen points on the 40 x 30 target
            SetLocal(scene.objects[0].vertices[k], {xy[2 * k] - 20, xy[2 * k + 1] - 15, 512});
        scene.ApplyRotation();
        RenderScene(StraightCamera(), scene, target, 512);
        EXPECT_EQ(Pixel(target, c.probeX, c.probeY), c.probe) << c.type << " probe";
        if (c.colourCount) {
            const std::string map = Map(target, 0x00FF8040);
            EXPECT_EQ(size_t(std::count(map.begin(), map.end(), '1')), c.colourCount) << c.type;
        }
    }
}

std::unique_ptr<Image> Solid(uint32_t colour)
{
    auto t = std::make_unique<Image>(2, 2);
    t->Clear(colour);
    return t;
}

// Two textured squares at different depths overlap; the nearer one wins in either object order.
TEST(RenderScene, TexturedDepthOrderInBothDrawingOrders)
{
    for (bool nearFirst : {true, false}) {
        SceneWriter w("depth");
        const uint32_t nearMaterial = w.AddMaterial(MaterialType::Textured, 0);
        const uint32_t farMaterial = w.AddMaterial(MaterialType::TexturedOutlined, 0x0000FF00);
        w.scene.materials[nearMaterial].texture = Solid(0x00112233);
        w.scene.materials[farMaterial].texture = Solid(0x00445566);
        auto square = [&](uint32_t material, float x, float z) {
            const uint32_t o = w.AddObject("square", material);
            const float s = z / 512;  // screen size independent of depth
            w.AddVertex(o, {(x - 20) * s, -10 * s, z});
            w.AddVertex(o, {(x - 4) * s, -10 * s, z});
            w.AddVertex(o, {(x - 4) * s, 6 * s, z});
            w.AddVertex(o, {(x - 20) * s, 6 * s, z});
            w.AddTexCoord(o, 0, 0);  // V = TH - 1: the bottom texel row
            w.AddFace(o, {0, 1, 2}, {0, 0, 0}, {1, 1, 0});
            w.AddFace(o, {0, 2, 3}, {0, 0, 0}, {0, 0, 0});
        };
        if (nearFirst) {
            square(nearMaterial, 10, 100);
            square(farMaterial, 20, 300);
        } else {
            square(farMaterial, 20, 300);
            square(nearMaterial, 10, 100);
        }
        w.scene.clipped.Prepare(1000, 2000, 1000000);
        w.scene.ApplyRotation();
        Image target(40, 30);
        target.Clear(Background);
        RenderScene(StraightCamera(), w.scene, target, 512);
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        // Near square: columns 10 to 25, far square 20 to 35, both rows 5 to 20.
        EXPECT_EQ(Pixel(target, 12, 10), 0x00112233u);  // near only
        EXPECT_EQ(Pixel(target, 22, 10), 0x00112233u);  // overlap: near wins
        EXPECT_EQ(Pixel(target, 30, 10), 0x00445566u);  // far only
        EXPECT_EQ(Pixel(target, 38, 25), Background);
        EXPECT_EQ(Pixel(target, 27, 5), 0x0000FF00u);  // far square's flagged top edge, drawn over
    }
}

TEST(RenderScene, EmptySceneLeavesTheTargetAndNothingIsAllocatedPerFrame)
{
    Scene empty;
    Image target(32, 20);
    target.Clear(0x00123456);
    RenderScene(StraightCamera(), empty, target, 512);
    EXPECT_EQ(Map(target, 0x00123456).find('.'), std::string::npos);

    const float xy[6] = {10, 10, 30, 10, 20, 18};
    Scene scene = ScreenFace(uint32_t(MaterialType::Textured), xy);
    Image frame(320, 200);
    RenderScene(StraightCamera(), scene, frame, 512);
    const float* depth = scene.depthBuffer.data();
    RenderScene(StraightCamera(), scene, frame, 512);
    RenderScene(StraightCamera(), scene, target, 512);  // a smaller target reuses the buffer
    EXPECT_EQ(scene.depthBuffer.data(), depth);
}

}  // namespace

namespace {

// Vertices at the camera plane, at infinity, NaN, and texture coordinates far outside [0, 1]:
// the clipped triangles stay on the target, and rendering completes.
TEST(RenderScene, HostileGeometryStaysOnTheTarget)
{
    const float inf = INFINITY, nan = NAN;
    const Vec3 points[] = {{0, 0, 0},       {1e-30f, 1, 280}, {-1e30f, 5, 300},     {inf, 0, 300},
                           {nan, 0, 300},   {100, -inf, 300}, {-50, 40, 280.0001f}, {3e38f, -3e38f, 3e38f},
                           {-300, 10, 290}, {400, -250, 600}, {10, 10, -100},       {200, 200, 281}};
    const float coordinates[] = {0, 1, -1e9f, 1e9f, nan, inf, 0.5f};
    for (uint32_t type : {3u, 4u, 0u, 1u, 2u, 8u}) {
        SceneWriter w("hostile");
        w.AddMaterial(type, 0x00FFFFFF);
        const uint32_t o = w.AddObject("o", 0);
        for (const Vec3& p : points) w.AddVertex(o, p);
        for (int i = 0; i < 7; ++i) w.AddTexCoord(o, coordinates[i], coordinates[(i + 3) % 7]);
        const uint16_t n = sizeof points / sizeof points[0];
        for (uint16_t a = 0; a < n; ++a)
            for (uint16_t b = 0; b < n; ++b)
                w.AddFace(o, {a, b, uint16_t((a * 7 + b * 3 + 1) % n)}, {uint16_t(a % 7), uint16_t(b % 7), 2},
                          {1, 1, 1});
        w.scene.materials[0].texture = std::make_unique<Image>(3, 5);
        w.scene.materials[0].texture->Clear(0x00ABCDEF);
        w.scene.clipped.Prepare(1000, 2000, 1000000);
        w.scene.ApplyRotation();
        Camera camera = {};
        camera.position = {0, 0, -280};
        Image target(320, 200);
        target.Clear(0);
        RenderScene(camera, w.scene, target, 512);
        for (uint32_t i = 0; i < w.scene.clippedCount; ++i)
            for (const ClipCorner& c : w.scene.clipped.items[i].corners) {
                ASSERT_TRUE(c.sx >= -0.01f && c.sx <= 319.01f && c.sy >= -0.01f && c.sy <= 199.01f)
                    << type << ": " << c.sx << "," << c.sy;
            }
        EXPECT_GT(w.scene.clippedCount, 0u) << type;
    }
}

TEST(Scene, ReleaseLeavesNothingToDraw)
{
    const float xy[6] = {-10, 50, 100, 50, 100, 150};
    Scene scene = ScreenFace(uint32_t(MaterialType::Wire), xy);
    Image target(320, 200);
    RenderScene(StraightCamera(), scene, target, 512);
    ASSERT_GT(scene.clippedCount, 0u);
    scene.clipped.Resize(5);  // leaves a message behind
    scene.Release();
    EXPECT_EQ(scene.materialCount, 0);
    EXPECT_TRUE(scene.materials.empty() && scene.objects.empty() && scene.cameraKeys.empty());
    EXPECT_EQ(scene.clipped.capacity, 0u);
    EXPECT_EQ(scene.clipped.items, nullptr);
    EXPECT_STREQ(scene.clipped.errorText, "");
    target.Clear(0x00123456);
    RenderScene(StraightCamera(), scene, target, 512);
    EXPECT_EQ(Map(target, 0x00123456).find('.'), std::string::npos);
}

}  // namespace
