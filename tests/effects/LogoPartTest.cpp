// LogoPart: the texture copy, the held frame captured once, the flash windows and their scene times.
#include <gtest/gtest.h>

#include "Effects3dFixtures.h"
#include "effects/LogoPart.h"

using namespace fixtures;

namespace {

uint32_t Shifted(int32_t x, int32_t y)
{
    return Coded(x, y) ^ 0x00404040;
}

SquareOptions Floor()
{
    SquareOptions o;
    o.plane = Plane::Floor;  // seen only from the part's own camera, turned a quarter about x
    o.shapeKeys = {{3, 20.0f}, {3000, 40.0f}};
    return o;
}

}  // namespace

TEST(LogoPart, HeldFrameIsCapturedOnce)
{
    Scene scene;
    ASSERT_TRUE(LoadSquare(scene, Floor()));
    Image logo(320, 200), scratch(320, 200), target(320, 200), shown(320, 200), later(320, 200);
    Fill(logo, Coded);
    scratch.Clear(0);
    LogoPart part(logo, scratch, scene);
    ASSERT_TRUE(part.IsReady());
    ASSERT_TRUE(scene.materials[0].texture);
    Image& texture = *scene.materials[0].texture;
    EXPECT_EQ(texture.width, 320);
    EXPECT_EQ(texture.height, 200);
    EXPECT_EQ(Rgb(texture, 17, 33), Coded(17, 33) & 0x00FFFFFF);

    Fill(target, Shifted);
    part.Draw(target, 16000);  // still the animated form
    EXPECT_FALSE(part.IsHeld());
    EXPECT_FALSE(SameRgb(target, logo));

    Fill(shown, Shifted);
    Fill(target, Shifted);
    part.Draw(target, 16001);  // the frame on screen becomes the picture
    EXPECT_TRUE(part.IsHeld());
    EXPECT_TRUE(SameRgb(target, shown));
    EXPECT_TRUE(SameRgb(logo, shown));

    for (const uint32_t t : {16001u, 40000u, 114000u - 98000u - 98000u}) {  // an unsigned wrap below zero
        SCOPED_TRACE(t);
        Fill(target, Coded);
        part.Draw(target, t);  // no second capture
        EXPECT_TRUE(SameRgb(target, shown));
    }
    EXPECT_EQ(Rgb(texture, 17, 33), Coded(17, 33) & 0x00FFFFFF);  // the texture copy is not affected
}

TEST(LogoPart, FlashWindowsAndSceneTimes)
{
    struct Case {
        uint32_t t;
        bool flash;
        float corner;  // x of the first corner after the call; 999 when the shapes were not animated
    };
    const Case cases[] = {
        {1999, false, 999.0f}, {2000, true, -40.0f},  // scene time 3000
        {2999, true, -20.0f},                         // scene time 3
        {3000, false, 999.0f}, {5000, true, -40.0f}, {5999, true, -20.0f},  {7999, false, 999.0f},
        {8000, true, -40.0f},  {8999, true, -20.0f}, {9000, false, 999.0f}, {16000, false, 999.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // A fresh part each time: a grey picture and a black scratch image, so that every frame
        // starts alike. The mosaic overlay (four blends at 32) comes after the flash, so edges
        // blackened by the flash end at well under half the picture's grey.
        Scene scene;
        ASSERT_TRUE(LoadSquare(scene, Floor()));
        Image logo(320, 200), scratch(320, 200), target(320, 200);
        logo.Clear(0x00808080);
        scratch.Clear(0);
        target.Clear(0);
        LogoPart part(logo, scratch, scene);
        scene.objects[0].vertices[0].local.x = 999.0f;
        part.Draw(target, c.t);
        EXPECT_EQ(scene.objects[0].vertices[0].local.x, c.corner);
        const int32_t inside = Red(At(target, 5, 5));  // halved by the flash over a black scratch image
        EXPECT_EQ(inside < 0x70, c.flash) << inside;
        for (const auto& edge : {std::make_pair(5, 199), std::make_pair(160, 199), std::make_pair(319, 5)}) {
            const int32_t red = Red(At(target, edge.first, edge.second));
            if (c.flash)
                EXPECT_LT(red, inside - 0x10) << edge.first << "," << edge.second;
            else
                EXPECT_GE(red, 0x70) << edge.first << "," << edge.second;
        }
    }
}

TEST(LogoPart, FlashShowsTheTexturedLogo)
{
    // The same frames from a scene with the square and from one without faces: they part only while
    // the square, seen from the part's own camera, flashes over the picture.
    const auto centre = [](bool withFaces, uint32_t t) {
        SquareOptions options = Floor();
        options.withFaces = withFaces;
        Scene scene;
        LoadSquare(scene, options);
        Image logo(320, 200), scratch(320, 200), target(320, 200);
        logo.Clear(0x00808080);
        scratch.Clear(0);
        LogoPart part(logo, scratch, scene);
        part.Draw(target, t);
        return Rgb(target, 160, 100);
    };
    EXPECT_EQ(centre(true, 1999), centre(false, 1999));
    EXPECT_NE(centre(true, 2500), centre(false, 2500));
    // The texture's grey at level 128 over the same grey, against the black scratch at 128.
    EXPECT_GT(Red(centre(true, 2500)), Red(centre(false, 2500)) + 0x20);
}

TEST(LogoPart, SceneWithoutMaterialsStillDraws)
{
    Scene scene;
    Image logo(320, 200), scratch(320, 200), target(320, 200);
    Fill(logo, Coded);
    LogoPart part(logo, scratch, scene);
    EXPECT_TRUE(part.IsReady());
    target.Clear(0);
    part.Draw(target, 2500);
    EXPECT_NE(Rgb(target, 5, 5), 0u);
}
