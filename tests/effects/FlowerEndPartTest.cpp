// FlowerEndPart: colour render under a growing grey copy, then grey only, black edges, grey scratch.
#include <gtest/gtest.h>

#include "Effects3dFixtures.h"
#include "effects/FlowerEndPart.h"
#include "engine3d/RenderScene.h"

#include <random>

using namespace fixtures;

TEST(FlowerEndPart, GreyCopyRisesThenGreyOnly)
{
    struct Case {
        uint32_t t;
        uint32_t centre;
    };
    const uint32_t grey = Grey(kSquareColour);
    const Case cases[] = {
        {0, Mix(kSquareColour, grey, 128)},  // an even mix
        {6000, Mix(kSquareColour, grey, 191)}, {11999, Mix(kSquareColour, grey, 254)}, {12000, grey}, {40000, grey},
    };
    Scene scene;
    ASSERT_TRUE(LoadSquare(scene));
    Image scratch(320, 200);
    scratch.Clear(0x00102030);
    FlowerEndPart part(scratch, scene);
    ASSERT_TRUE(part.IsReady());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Image target(320, 200);
        target.Clear(0x00FFFFFF);
        part.Draw(target, c.t);
        EXPECT_EQ(Rgb(target, 160, 100), c.centre);
        // Outside the square: the scratch image's old content (not cleared), in grey.
        EXPECT_EQ(Rgb(scratch, 10, 10), Grey(0x00102030));
        EXPECT_EQ(Rgb(scratch, 160, 100), grey);
        EXPECT_TRUE(EdgesBlack(target));
        EXPECT_NE(Rgb(target, 318, 198), 0u);
    }
}

TEST(FlowerEndPart, MatchesTheCopyGreyAndBlendDoneInTurn)
{
    // Any old content in the scratch image (alpha bytes too) around a rendered square: the frame
    // and the scratch image end as target.Copy, scratch.Grayscale and target.Blend leave them.
    std::mt19937 random(4);
    Scene scene;
    ASSERT_TRUE(LoadSquare(scene));
    Image scratch(320, 200), plainScratch(320, 200), target(320, 200), plainTarget(320, 200);
    for (int32_t i = 0; i < 320 * 200; ++i) scratch.pixels[i] = static_cast<uint32_t>(random());
    FlowerEndPart part(scratch, scene);
    for (uint32_t t : {0u, 5000u, 11999u, 12000u, 30000u}) {
        SCOPED_TRACE(t);
        plainScratch.Copy(scratch, 0, 0);
        for (int32_t i = 0; i < 320 * 200; ++i)
            target.pixels[i] = plainTarget.pixels[i] = static_cast<uint32_t>(random());
        part.Draw(target, t);

        Camera camera = {};
        scene.Animate(camera, t);
        RenderScene(camera, scene, plainScratch, 512.0f);
        if (t < 12000) {
            plainTarget.Copy(plainScratch, 0, 0);
            plainScratch.Grayscale();
            plainTarget.Blend(plainScratch, 0, 0, static_cast<int32_t>(128 + t * 127 / 12000));
        } else {
            plainScratch.Grayscale();
            plainTarget.Copy(plainScratch, 0, 0);
        }
        plainTarget.FillRect(0, 199, 320, 200, 0);
        plainTarget.FillRect(319, 0, 320, 200, 0);
        for (int32_t i = 0; i < 320 * 200; ++i) {
            ASSERT_EQ(target.pixels[i], plainTarget.pixels[i]) << "frame word " << i;
            ASSERT_EQ(scratch.pixels[i], plainScratch.pixels[i]) << "scratch word " << i;
        }
    }
}

TEST(FlowerEndPart, CoversWholeOnlyWhenEveryPixelIsWritten)
{
    // The same scratch content under two different old frames gives the same frame when the part
    // says it covers the whole; a larger frame keeps what lies outside the render, and a scratch
    // image with alpha takes the blend that weighs it.
    Scene scene;
    ASSERT_TRUE(LoadSquare(scene));
    Image scratch(320, 200);
    FlowerEndPart part(scratch, scene);
    for (uint32_t t : {0u, 12000u}) {
        SCOPED_TRACE(t);
        Image first(320, 200), second(320, 200);
        first.Clear(0x00FFFFFF);
        second.Clear(0xFF000000);
        ASSERT_TRUE(part.CoversWhole(first));
        scratch.Clear(0x00102030);
        part.Draw(first, t);
        scratch.Clear(0x00102030);
        part.Draw(second, t);
        for (int32_t i = 0; i < 320 * 200; ++i) ASSERT_EQ(first.pixels[i], second.pixels[i]) << "word " << i;
    }
    Image taller(320, 210);
    taller.Clear(0x00ABCDEF);
    EXPECT_FALSE(part.CoversWhole(taller));
    part.Draw(taller, 5000);
    EXPECT_EQ(taller.pixels[205 * 320 + 10], 0x00ABCDEFu);
    scratch.hasAlpha = 1;
    Image same(320, 200);
    EXPECT_FALSE(part.CoversWhole(same));
}
