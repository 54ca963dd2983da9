// FlowerPart: the 2D opening levels and scroll, the 3D windows with their open and closed ends, release.
#include <gtest/gtest.h>

#include <string>

#include "Effects3dFixtures.h"
#include "effects/FlowerPart.h"
#include "engine3d/RenderScene.h"
#include "imaging/DivisionTables.h"

using namespace fixtures;

namespace {

class FlowerPartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tables = new DivisionTables;
        tables->Build([](int) { return true; });
    }
    static void TearDownTestSuite()
    {
        delete tables;
        tables = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(LoadSquare(scene));
        MakeSolid(scrollText, 320, 10, 0x00FF0000, true);
        MakeSolid(background, 320, 200, 0x00000000);
        MakeSolid(titleText, 21, 11, 0x0000FF00, true);  // odd sizes: centred at 149, 94
        MakeSolid(flower, 40, 40, 0x000000FF);
    }

    static DivisionTables* tables;
    Scene scene;
    Image scrollText, background, titleText, flower;
};

DivisionTables* FlowerPartTest::tables = nullptr;

}  // namespace

TEST_F(FlowerPartTest, OpeningBackgroundLevelAndScroll)
{
    struct Case {
        uint32_t t;
        uint32_t level;    // background alpha
        std::string rows;  // rows holding the scroll text (first and last)
    };
    const Case cases[] = {
        {0, 0, ""},            // background at 0, text at y = 200
        {750, 48, "195 199"},  // y = 200 - 750 * 210 / 28000 = 195
        {1500, 96, "189 198"},
        {14000, 96, "95 104"},
        {28500, 96, ""},  // the text left the frame at 28000
        {28000, 96, ""},
        {29250, 48, ""},
        {29999, 1, ""},
    };
    FlowerPart part(scrollText, background, titleText, flower, scene, *tables);
    ASSERT_TRUE(part.IsReady());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Image target(320, 200);
        target.Clear(0x00FFFFFF);
        part.Draw(target, c.t);
        int32_t first = -1, last = -1;
        for (int32_t y = 0; y < 200; ++y)
            if (Red(At(target, 7, y)) > Green(At(target, 7, y))) {
                first = first < 0 ? y : first;
                last = y;
            }
        const std::string rows = first < 0 ? "" : std::to_string(first) + " " + std::to_string(last);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(Rgb(target, 7, 0), Mix(0x00FFFFFF, 0, c.level));
    }
}

TEST_F(FlowerPartTest, SceneWindowsOpenAndClosedEnds)
{
    enum class Step { None, Fade, BlurCopy, Alpha, BlurBlend, Flower };
    struct Case {
        uint32_t t;
        Step step;
        int32_t a;  // fade level, blur radius or flower level
        int32_t b;  // level of the blurred blend
    };
    const Case cases[] = {
        {30000, Step::None, 0, 0},    // the fade window is open at its start
        {30001, Step::Fade, 255, 0},  // a black frame
        {31500, Step::Fade, 128, 0},      {32999, Step::Fade, 1, 0},
        {33000, Step::None, 0, 0},        {33001, Step::BlurCopy, 255, 0},
        {34999, Step::BlurCopy, 1, 0},    {35000, Step::None, 0, 0},
        {35001, Step::Alpha, 0, 0},       {37999, Step::Alpha, 0, 0},
        {38000, Step::None, 0, 0},        {38001, Step::BlurBlend, 0, 255},
        {39999, Step::BlurBlend, 254, 1}, {40000, Step::None, 0, 0},
        {43999, Step::None, 0, 0},        {44000, Step::Flower, 0, 0},  // the flower windows are closed at their start
        {44500, Step::Flower, 98, 0},     {47999, Step::Flower, 196, 0},
        {48000, Step::Flower, 197, 0},  // one step above the hold level
        {48999, Step::Flower, 2, 0},      {49000, Step::None, 0, 0},
    };
    FlowerPart part(scrollText, background, titleText, flower, scene, *tables);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Image expected(320, 200);
        expected.Clear(0);
        Camera camera = {};
        scene.Animate(camera, c.t - 30000);
        RenderScene(camera, scene, expected, 512);
        switch (c.step) {
        case Step::None: break;
        case Step::Fade: expected.FadeToColor(0, c.a); break;
        case Step::BlurCopy: expected.BoxBlurCopy(titleText, *tables, c.a, 149, 94); break;
        case Step::Alpha: expected.BlendAlpha(titleText, 149, 94); break;
        case Step::BlurBlend: expected.BoxBlurBlend(titleText, *tables, c.a, 149, 94, c.b); break;
        case Step::Flower: expected.Blend(flower, 140, 80, c.a); break;
        }

        Image target(320, 200);
        target.Clear(0);
        part.Draw(target, c.t);
        EXPECT_TRUE(SameRgb(target, expected));
    }
}

TEST_F(FlowerPartTest, SceneRenderReachesTheFrame)
{
    FlowerPart part(scrollText, background, titleText, flower, scene, *tables);
    Image target(320, 200);
    target.Clear(0);
    part.Draw(target, 30000);
    EXPECT_EQ(Rgb(target, 160, 100), kSquareColour);
    EXPECT_EQ(Rgb(target, 5, 5), 0u);
    part.Draw(target, 30001);
    EXPECT_EQ(Rgb(target, 160, 100), 0u);  // faded to black at level 255
}

TEST_F(FlowerPartTest, ReleaseKeepsOnlyTheBackground)
{
    FlowerPart part(scrollText, background, titleText, flower, scene, *tables);
    part.Release();
    EXPECT_FALSE(part.IsReady());
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_TRUE(scene.materials.empty());
    for (const Image* img : {&scrollText, &titleText, &flower}) {
        EXPECT_EQ(img->width, 1);
        EXPECT_EQ(img->height, 1);
    }
    EXPECT_EQ(background.width, 320);
    EXPECT_EQ(background.height, 200);
}

TEST_F(FlowerPartTest, WidePictureCentresTowardZero)
{
    // 323 columns: x = (320 - 323) / 2 = -1 (truncated toward zero), so column 1 lands on x = 0.
    flower.Resize(323, 3);
    Fill(flower, Coded);
    FlowerPart part(scrollText, background, titleText, flower, scene, *tables);
    Image target(320, 200);
    target.Clear(0);
    part.Draw(target, 46000);
    EXPECT_EQ(Rgb(target, 0, 98), Mix(0, Coded(1, 0), 196));  // y = (200 - 3) / 2 = 98
    EXPECT_EQ(Rgb(target, 0, 97), 0u);
}

TEST_F(FlowerPartTest, OverBlackMatchesAClearedFrameDrawn)
{
    // A patterned backdrop, every frame word a different old value: the opening (rising, held and
    // falling backdrop, text on and off the frame) and the scene, against Clear and Draw.
    uint32_t seed = 5;
    const auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
    Fill(background, [&](int32_t, int32_t) { return next(); });
    FlowerPart part(scrollText, background, titleText, flower, scene, *tables);
    for (uint32_t t : {0u, 700u, 14000u, 29999u, 36000u}) {
        SCOPED_TRACE(t);
        Image target(320, 200), expected(320, 200);
        Fill(target, [&](int32_t, int32_t) { return next(); });
        expected.Clear(0x000000);
        part.Draw(expected, t);
        part.DrawOverBlack(target, t);
        for (int32_t i = 0; i < 320 * 200; ++i) ASSERT_EQ(target.pixels[i], expected.pixels[i]) << "word " << i;
    }
}
