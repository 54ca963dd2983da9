// Scene animation: shape keys, the B-spline camera track and the six-multiplication rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine3d/Scene.h"
#include "engine3d/SceneWriter.h"

namespace {

// One object with one vertex and shape keys (2, 4, 6) and (4, 8, 10) at the given times.
Scene MorphScene(uint32_t firstTime, uint32_t secondTime)
{
    // The single material keeps object "o", which uses material 0, within the material list. The
    // first vertex position is a placeholder that morphing overwrites.
    SceneWriter w("morph");
    w.AddMaterial(MaterialType::Wire, 0);
    const uint32_t o = w.AddObject("o", 0);
    w.AddVertex(o, {0, 0, 0});
    w.AddMorphKey(o, firstTime, {{2, 4, 6}});
    w.AddMorphKey(o, secondTime, {{4, 8, 10}});
    return std::move(w.scene);
}

// Each case starts from a fresh scene, so no result can lean on an earlier morph. At t = 250 a
// quarter of the way is added to each coordinate: x = 2 + 0.25 * 2 = 2.5, y = 4 + 0.25 * 4 = 5, z
// = 6 + 0.25 * 4 = 7.
TEST(MorphObjects, KeysAndInterpolation)
{
    struct Case {
        uint32_t first, second, t;
        Vec3 expected;
    } cases[] = {
        {0, 1000, 0, {2, 4, 6}},                                    // t equal to the first key's time selects it
        {0, 1000, 500, {3, 6, 8}},                                  // the mean
        {0, 1000, 250, {2.5f, 5, 7}}, {0, 1000, 1000, {4, 8, 10}},  // exactly the second key
        {0, 1000, 5000, {4, 8, 10}},                                // after the last key: the last key
        {100, 1000, 50, {2, 4, 6}},                                 // before the first key: the first key
    };
    for (const Case& c : cases) {
        Scene scene = MorphScene(c.first, c.second);
        scene.MorphObjects(c.t);
        const Vertex& v = scene.objects[0].vertices[0];
        EXPECT_FLOAT_EQ(v.local.x, c.expected.x) << c.t;
        EXPECT_FLOAT_EQ(v.local.y, c.expected.y) << c.t;
        EXPECT_FLOAT_EQ(v.local.z, c.expected.z) << c.t;
        // The cross term must come from the blended coordinates, not from blending the stored
        // ones. At t = 500 it is -(3 * 6) = -18, while the mean of the keys' terms -8 and -32
        // would be -20 and would spoil the rotation.
        EXPECT_FLOAT_EQ(v.crossTerm, -c.expected.x * c.expected.y) << c.t;
    }
}

TEST(MorphObjects, CopiedKeysKeepTheirStoredCrossTermAndTimeMayRunBackwards)
{
    Scene scene = MorphScene(0, 1000);
    scene.objects[0].morphKeys[0].vertices[0].crossTerm = 123.0f;  // copied, not recomputed
    // Time 700 first moves the vertex off the first key, so the checks after going back to 0 can't
    // pass on leftover values.
    scene.MorphObjects(700);
    scene.MorphObjects(0);
    EXPECT_EQ(scene.objects[0].vertices[0].crossTerm, 123.0f);
    EXPECT_EQ(scene.objects[0].vertices[0].local.x, 2.0f);
}

// Camera keys at the given times, key i at position x = xs[i] and angle p = xs[i] / 100.
Scene CameraScene(std::initializer_list<uint32_t> times, std::initializer_list<float> xs)
{
    SceneWriter w("camera");
    // The two lists are walked in step without a length check, so xs needs at least as many
    // entries as times.
    auto x = xs.begin();
    for (uint32_t t : times) {
        w.AddCameraKey(t, {*x, 2 * *x, -280}, {*x / 100, 0, 0});
        ++x;
    }
    return std::move(w.scene);
}

// The spline is linear in its keys, so y = 2x and p = x / 100 hold at any time if all components
// get the same weights. That lets x alone stand for the whole camera in the tests.
float CameraX(const Scene& scene, uint32_t t)
{
    Camera camera = {};
    scene.MoveCamera(camera, t);
    EXPECT_FLOAT_EQ(camera.position.y, 2 * camera.position.x) << t;
    EXPECT_FLOAT_EQ(camera.angles.x * 100, camera.position.x) << t;
    return camera.position.x;
}

TEST(MoveCamera, UniformCubicBSpline)
{
    // Key i governs the span from its own time to the next key's and blends keys i to i + 3. At
    // 1500, u = 0.5 and the weights are 1/48, 23/48, 23/48 and 1/48, giving 9.875. Before the
    // first key the camera holds that key's 0, yet at 1000 the blend already gives 6.
    const Scene scene = CameraScene({1000, 2000, 3000, 4000, 5000}, {0, 6, 12, 60, 90});
    EXPECT_FLOAT_EQ(CameraX(scene, 0), 0);                           // before the first key
    EXPECT_FLOAT_EQ(CameraX(scene, 1000), (0 + 4 * 6 + 12) / 6.0f);  // u = 0 at the first key
    EXPECT_NEAR(CameraX(scene, 1500), (0.125f * 0 + 2.875f * 6 + 2.875f * 12 + 0.125f * 60) / 6, 1e-4);
    EXPECT_NEAR(CameraX(scene, 2000), (6 + 4 * 12 + 60) / 6.0f, 1e-4);
    EXPECT_FLOAT_EQ(CameraX(scene, 5000), 90);  // at the last key
    EXPECT_FLOAT_EQ(CameraX(scene, 90000), 90);
}

TEST(MoveCamera, EndOfTrackRepeatsTheLastKeyAndStaysContinuous)
{
    const Scene scene = CameraScene({0, 1000, 2000, 3000}, {0, 6, 12, 60});
    // From the third-last key on, missing control points repeat the last key.
    EXPECT_NEAR(CameraX(scene, 1000), (6 + 4 * 12 + 60) / 6.0f, 1e-4);
    // Key 2 has only key 3 after it, so the last key fills three of the four places: (12 + 4 * 60
    // + 60) / 6 = 52.
    EXPECT_NEAR(CameraX(scene, 2000), (12 + 5 * 60) / 6.0f, 1e-4);
    float previous = CameraX(scene, 0);
    for (uint32_t t = 1; t <= 3000; ++t) {
        const float x = CameraX(scene, t);
        // Within a span the slope is a weighted mean of neighbouring key differences, here at most
        // 48 per 1000 ms or 0.048 per step, so 0.2 leaves room for rounding but catches a wrong
        // control point at a span border.
        EXPECT_NEAR(x, previous, 0.2f) << t;  // no jump anywhere
        previous = x;
    }
    // Just before the end the weight of key 2, (1 - u)^3 / 6, is almost zero, so the curve meets
    // the held last key without a step.
    EXPECT_NEAR(CameraX(scene, 2999), 60, 0.1f);
    EXPECT_FLOAT_EQ(CameraX(scene, 3000), 60);
}

TEST(MoveCamera, EmptyTrackAndSpareRealsAreLeftAlone)
{
    Scene empty;
    // The initialiser follows the member order position, spareA, angles, spareB, with a different
    // number in each place so that any overwritten one shows.
    Camera camera = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12, 13}};
    empty.MoveCamera(camera, 500);
    EXPECT_EQ(camera.position.x, 1.0f);
    EXPECT_EQ(camera.angles.z, 9.0f);
    const Scene scene = CameraScene({0, 10}, {5, 7});
    scene.MoveCamera(camera, 500);
    EXPECT_EQ(camera.position.x, 7.0f);
    EXPECT_EQ(camera.spareA[2], 6.0f);
    EXPECT_EQ(camera.spareB[3], 13.0f);
}

Vec3 Rotated(Vec3 rotation, Vec3 position, Vec3 local)
{
    SceneWriter w("rotation");
    w.AddMaterial(MaterialType::Wire, 0);
    const uint32_t o = w.AddObject("o", 0, position, rotation);
    w.AddVertex(o, local);
    w.scene.ApplyRotation();
    return w.scene.objects[0].vertices[0].world;
}

TEST(ApplyRotation, AxesAndPosition)
{
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0), and adding the position gives (10, 21,
    // 30). This pins the direction of rotation and shows that the position is added after turning.
    const float quarter = 1.5707964f;
    Vec3 p = Rotated({0, 0, quarter}, {10, 20, 30}, {1, 0, 0});
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 21, 1e-5);
    EXPECT_NEAR(p.z, 30, 1e-5);
    p = Rotated({quarter, 0, 0}, {0, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);
}

// The six-multiplication form equals R = Rz(c) Ry(b) Rx(a) applied plainly.
TEST(ApplyRotation, MatchesThePlainMatrixProduct)
{
    std::mt19937 random(7);
    // The angles reach slightly past a half turn both ways, so all quadrants occur.
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), coordinate(-50.0f, 50.0f);
    for (int i = 0; i < 200; ++i) {
        const Vec3 r = {angle(random), angle(random), angle(random)};
        const Vec3 pos = {coordinate(random), coordinate(random), coordinate(random)};
        const Vec3 l = {coordinate(random), coordinate(random), coordinate(random)};
        // The reference is worked out in double, so the tolerance below is spent on the float code
        // under test.
        const double sa = std::sin(double(r.x)), ca = std::cos(double(r.x)), sb = std::sin(double(r.y)),
                     cb = std::cos(double(r.y)), sc = std::sin(double(r.z)), cc = std::cos(double(r.z));
        const double x = l.x, y = l.y, z = l.z;
        // Rx, then Ry, then Rz.
        const double y1 = ca * y - sa * z, z1 = sa * y + ca * z;
        const double x2 = cb * x + sb * z1, z2 = -sb * x + cb * z1;
        const double x3 = cc * x2 - sc * y1, y3 = sc * x2 + cc * y1;
        const Vec3 w = Rotated(r, pos, l);
        EXPECT_NEAR(w.x, x3 + pos.x, 2e-3) << i;
        EXPECT_NEAR(w.y, y3 + pos.y, 2e-3) << i;
        EXPECT_NEAR(w.z, z2 + pos.z, 2e-3) << i;
    }
}

TEST(Animate, RunsShapesCameraAndRotation)
{
    Scene scene = MorphScene(0, 1000);
    scene.objects[0].position = {0, 0, 100};
    scene.cameraKeys.push_back({0, {{0, 0, -280}, {}, {0.5f, 0, 0}, {}}});
    Camera camera = {};
    scene.Animate(camera, 1000);
    // The world position shows the order of the steps: the second key's z of 10 plus the object's
    // 100 makes 110. Rotating before morphing would leave 100, from the vertex still at the
    // origin.
    EXPECT_EQ(scene.objects[0].vertices[0].world.x, 4.0f);
    EXPECT_EQ(scene.objects[0].vertices[0].world.z, 110.0f);
    EXPECT_EQ(camera.position.z, -280.0f);
    EXPECT_EQ(camera.angles.x, 0.5f);
}

}  // namespace
