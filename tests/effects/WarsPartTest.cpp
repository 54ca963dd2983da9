// WarsPart: footprints, tremor, phases, burn-out and the black end.
#include "effects/WarsPart.h"

#include <gtest/gtest.h>

#include "EffectsFixtures.h"

using fixtures::Rgb;

namespace {

TEST(WarsPart, FootprintsAndTremor)
{
    const struct {
        uint32_t t;
        WarsPart::Footprint f;
        int32_t tremor;
    } cases[] = {
        {0, {447, 279, -63, -39}, 0},     // scale 1.39999998 truncates below 448 x 280
        {1, {447, 279, -62, -39}, 1},     // k = 1, sin(1) > 0.7: one pixel to the right
        {425, {443, 277, -63, -38}, -2},  // k = 2, sin(425) < 0.7: two pixels to the left
        {450, {443, 277, -61, -38}, 0},   // t mod 400 = 50: no tremor
        {5999, {384, 240, -32, -20}, 0}, {6000, {384, 240, -32, -20}, 0},  // odd phase restarts at 1.2
        {11999, {320, 200, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const WarsPart::Footprint f = WarsPart::Shrink(c.t, 320, 200);
        EXPECT_EQ(f.width, c.f.width) << c.t;
        EXPECT_EQ(f.height, c.f.height) << c.t;
        EXPECT_EQ(f.x, c.f.x) << c.t;
        EXPECT_EQ(f.y, c.f.y) << c.t;
        EXPECT_EQ(WarsPart::Tremor(c.t), c.tremor) << c.t;
    }
}

struct WarsFrames : ::testing::Test {
    WarsFrames() : part(p[0], p[1], p[2], p[3])
    {
        for (Image& img : p) img.Resize(320, 200);
        // Left half mid grey, right half with a saturated channel that the burn-out keeps.
        fixtures::Fill(p[1], [](int32_t x, int32_t) { return x < 160 ? 0x00808080u : 0x00FF8080u; });
        fixtures::Fill(p[0], [](int32_t, int32_t) { return 0x00C0C0C0u; });
        fixtures::Fill(p[2], [](int32_t, int32_t) { return 0x00404040u; });
        fixtures::Fill(p[3], [](int32_t x, int32_t) { return 0x00000000u | static_cast<uint32_t>(100 + x % 50); });
        target.Resize(320, 200);
        target.Clear(0x00FFFFFF);
    }
    Image p[4];
    WarsPart part;
    Image target;
};

TEST_F(WarsFrames, StartsBlackAndEndsBlack)
{
    for (uint32_t t : {0u, 36000u, 48000u, 60000u}) {
        target.Clear(0x00FFFFFF);
        part.Draw(target, t);
        EXPECT_EQ(Rgb(target, 0, 0), 0u) << t;
        EXPECT_EQ(Rgb(target, 160, 100), 0u) << t;
        EXPECT_EQ(Rgb(target, 319, 199), 0u) << t;
    }
}

TEST_F(WarsFrames, FadeInUsesThePhaseLevel)
{
    part.Draw(target, 3000);  // level 127 over black: 0xC0 x 127 >> 8, the bilinear sample a little darker
    EXPECT_NEAR(fixtures::Blue(Rgb(target, 160, 100)), 95, 1);
    EXPECT_NEAR(fixtures::Red(Rgb(target, 160, 100)), 95, 1);
}

TEST_F(WarsFrames, BurnOutCrushesTonesUpToTheLevel)
{
    part.Draw(target, 18000);  // picture 2 at 1.2x, limit 0: nothing crushed
    EXPECT_NE(Rgb(target, 60, 100), 0u);
    part.Draw(target, 23999);  // almost natural size, limit 254
    EXPECT_EQ(Rgb(target, 60, 100), 0u);
    EXPECT_EQ(Rgb(target, 260, 100), 0x00FF8080u);
    EXPECT_EQ(Rgb(target, 0, 0), 0u);
}

TEST_F(WarsFrames, FourthPictureFadesInAndOutWithOppositeTremor)
{
    part.Draw(target, 42000);  // phase 7 at level 255: (s x 255) >> 8, placed at x = 0
    EXPECT_EQ(Rgb(target, 10, 50), static_cast<uint32_t>((110 * 255) >> 8));
    part.Draw(target, 42001);  // k = 42001 mod 500 mod 3 = 1; sin(42001) decides the side
    const int32_t shift = -WarsPart::Tremor(42001);
    EXPECT_EQ(Rgb(target, 10 + shift, 50), static_cast<uint32_t>((110 * 255) >> 8));
    part.Draw(target, 47999);  // level 1
    EXPECT_EQ(Rgb(target, 10, 50), 0u);
}

}  // namespace
