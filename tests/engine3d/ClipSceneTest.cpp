// ClipScene: drawn whole, dropped, or cut at the border of a 320 x 200 target into a fan.
#include "engine3d/ClipScene.h"

#include <gtest/gtest.h>

#include <vector>

#include "SceneFixtures.h"

namespace {

using fixtures::OneFace;
using fixtures::PlaceCorners;

// Puts one face at given screen corners, runs ClipScene for a 320 x 200 target and looks at the
// two possible outcomes. A face that needs no cutting is marked direct and adds no clipped
// triangle; one that crosses a border is not direct and leaves a fan of triangles in the scene's
// clipped array. A face with neither result was dropped. The later tests limit or remove that
// array's storage and clip repeatedly in one scene to check the count.
struct Corner {
    float sx, sy;
};

// Clips one face with the given screen corners; returns the clipped triangles' corners.
std::vector<std::vector<Corner>> Clip(Scene& scene, const float xy[6], float z = 10.0f)
{
    PlaceCorners(scene, xy, z);
    Image target(320, 200);
    ClipScene(scene, target);
    std::vector<std::vector<Corner>> triangles;
    // Goes by the count, not the array's capacity, because storage grown for one frame stays for
    // the next.
    for (uint32_t i = 0; i < scene.clippedCount; ++i) {
        std::vector<Corner> t;
        for (const ClipCorner& c : scene.clipped.items[i].corners) t.push_back({c.sx, c.sy});
        triangles.push_back(t);
    }
    return triangles;
}

void ExpectTriangles(const std::vector<std::vector<Corner>>& got, const std::vector<std::vector<Corner>>& want)
{
    // A wrong count leaves this helper at once, so the loop below cannot index past the shorter
    // list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[i][k].sx, want[i][k].sx, 1e-3) << "triangle " << i << " corner " << k;
            EXPECT_NEAR(got[i][k].sy, want[i][k].sy, 1e-3) << "triangle " << i << " corner " << k;
        }
}

TEST(ClipScene, DirectOrDroppedWithoutClipping)
{
    // No case here may yield clipped triangles, so direct alone tells a face drawn whole (1) from
    // a dropped one (0). The corner at (319, 199) counts as inside: the borders are the last
    // pixels, not 320 and 200. In the last case all columns are in range, and only the rows remove
    // the face.
    struct Case {
        const char* what;
        float xy[6];
        float z;
        uint32_t direct;
    } cases[] = {
        {"on the target", {10, 10, 100, 10, 10, 100}, 10, 1},
        {"corner on the last pixel", {319, 199, 0, 0, 319, 0}, 10, 1},
        {"corner at the camera", {10, 10, 100, 10, 10, 100}, 0, 0},
        {"behind the camera, partly off screen", {-10, 50, 100, 50, 100, 150}, -5, 0},
        {"beyond the corners of the target", {-100, -100, 500, -100, -100, 400}, 10, 0},
        {"clipped away by the rows", {50, -30, 60, -40, 70, -20}, 10, 0},
    };
    for (const Case& c : cases) {
        Scene scene = OneFace(uint32_t(MaterialType::Wire));
        EXPECT_TRUE(Clip(scene, c.xy, c.z).empty()) << c.what;
        EXPECT_EQ(scene.objects[0].faces[0].direct, c.direct) << c.what;
    }
}

TEST(ClipScene, CullingComesFirst)
{
    const float onScreen[6] = {10, 10, 100, 10, 10, 100};
    const float crossing[6] = {-10, 50, 100, 50, 100, 150};
    // The same corners are tried with both values of facing. With 1 the face is dropped whether it
    // lies inside or crosses a border; with 0 the first shape is direct and the second gives two
    // triangles.
    for (uint32_t facing : {0u, 1u}) {
        Scene scene = OneFace(uint32_t(MaterialType::Textured), 1);
        scene.objects[0].faces[0].facing = facing;
        Clip(scene, onScreen);
        EXPECT_EQ(scene.objects[0].faces[0].direct, facing ? 0u : 1u);
        EXPECT_EQ(Clip(scene, crossing).size(), facing ? 0u : 2u);
    }
}

TEST(ClipScene, LeftBorderGivesTwoTrianglesWithInterpolatedCorners)
{
    Scene scene = OneFace(uint32_t(MaterialType::Textured));
    scene.objects[0].faces[0].facing = 0;
    const float xy[6] = {-10, 50, 100, 50, 100, 150};
    const auto got = Clip(scene, xy);
    // Corner 0 is cut off and replaced by two points on x = 0. The second is on the edge back from
    // corner 2: y = 50 + 100 x 10 / 110 = 59.0909. Four corners make two triangles, both starting
    // at the first corner.
    ExpectTriangles(got, {{{0, 50}, {100, 50}, {100, 150}}, {{0, 50}, {100, 150}, {0, 59.0909f}}});
    // (0, 50) lies 10/110 of the way from corner 0 (u 0, v 0) to corner 1 (u 0.1, v 0.2).
    const ClippedTriangle& t = scene.clipped.items[0];
    EXPECT_NEAR(t.corners[0].u, 0.1f * 10 / 110, 1e-6);
    EXPECT_NEAR(t.corners[0].v, 0.2f * 10 / 110, 1e-6);
    EXPECT_FLOAT_EQ(t.corners[0].z, 10);
    EXPECT_EQ(t.facing, 0u);
    EXPECT_EQ(t.materialIndex, 0u);
    EXPECT_EQ(scene.objects[0].faces[0].direct, 0u);
}

TEST(ClipScene, TopAndLeftBordersGiveFiveCornersInFanOrder)
{
    Scene scene = OneFace(uint32_t(MaterialType::Textured));
    const float xy[6] = {-20, 50, 100, -20, 100, 100};
    // The edge from (-20, 50) to (100, -20) is cut twice: at x = 0, y = 50 - 70 x 20 / 120 =
    // 38.3333, and at y = 0, x = -20 + 120 x 50 / 70 = 65.7143.
    const Corner c0 = {0, 38.3333f}, c1 = {65.7143f, 0}, c2 = {100, 0}, c3 = {100, 100}, c4 = {0, 58.3333f};
    ExpectTriangles(Clip(scene, xy), {{c0, c1, c2}, {c0, c2, c3}, {c0, c3, c4}});
}

TEST(ClipScene, AllFourBordersGiveSevenCorners)
{
    Scene scene = OneFace(uint32_t(MaterialType::Textured));
    const float xy[6] = {-60, 60, 200, -100, 400, 350};
    const auto got = Clip(scene, xy);
    // A fan has two triangles fewer than its outline has corners, so seven corners give five.
    ASSERT_EQ(got.size(), 5u);
    for (const auto& t : got)
        for (const Corner& c : t) {
            EXPECT_GE(c.sx, 0.0f);
            EXPECT_LE(c.sx, 319.0f);
            EXPECT_GE(c.sy, 0.0f);
            EXPECT_LE(c.sy, 199.0f);
        }
}

TEST(ClipScene, ArrayThatCannotGrowDropsTrianglesWithoutCountingThem)
{
    const float xy[6] = {-20, 50, 100, -20, 100, 100};  // three triangles
    Scene limited = OneFace(uint32_t(MaterialType::Textured));
    limited.clipped.Prepare(1, 1, 2);
    // The third triangle has no room under the limit of 2. Counting it anyway would make Clip read
    // items[2], past the capacity.
    EXPECT_EQ(Clip(limited, xy).size(), 2u);
    EXPECT_EQ(limited.clipped.capacity, 2u);

    Scene none = OneFace(uint32_t(MaterialType::Textured));
    none.clipped.Free();
    none.clipped.maxSize = 0;  // as after a failed first allocation
    EXPECT_TRUE(Clip(none, xy).empty());
}

TEST(ClipScene, StorageGrowsAndCountRestartsEachFrame)
{
    Scene scene = OneFace(uint32_t(MaterialType::Textured));
    scene.clipped.Prepare(1, 1, 1000);
    const float xy[6] = {-20, 50, 100, -20, 100, 100};
    EXPECT_EQ(Clip(scene, xy).size(), 3u);
    // The second frame gives three triangles again, not six, as the count starts over with each
    // call.
    EXPECT_EQ(Clip(scene, xy).size(), 3u);
    // Starting at one record and growing by one, the array reaches 3 in the first frame and is
    // reused in the second.
    EXPECT_EQ(scene.clipped.capacity, 3u);
}

}  // namespace
