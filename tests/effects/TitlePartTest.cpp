// TitlePart: the opening wipe and blur, the mosaic level, the pieces' windows and places, the release.
#include "effects/TitlePart.h"

#include <set>

#include <gtest/gtest.h>

#include "EffectsFixtures.h"
#include "imaging/DivisionTables.h"

using fixtures::Blue;
using fixtures::Rgb;

namespace {

// Draws a TitlePart at chosen moments onto a 320 x 200 frame and checks either single pixels or
// the whole frame against one rebuilt here step by step. The division tables are built once for
// the suite, while the images and the part are made anew for each test. During the opening the
// result depends on what the target already holds, so it has to carry a known colour before the
// draw. Tests may refill the source images after the part is constructed, because the part works
// on the fixture's own images.
constexpr uint32_t kPrevious = 0x00406080;
constexpr uint32_t kBackdrop = 0x00202020;

struct Title : ::testing::Test {
    static void SetUpTestSuite()
    {
        tables = new DivisionTables;
        ASSERT_TRUE(tables->Build([](int) { return true; }));
    }
    static void TearDownTestSuite()
    {
        delete tables;
        tables = nullptr;
    }

    Title() : part(backdrop, name, texts, mask, scratch, *tables), scratch(320, 200)
    {
        fixtures::MakeSolid(backdrop, 320, 200, kBackdrop);
        fixtures::MakeSolid(name, 320, 200, 0x00FFFFFF);  // alpha 0: transparent
        name.hasAlpha = 1;
        for (Image& piece : texts) fixtures::MakeSolid(piece, 4, 4, 0x00FFFFFF, true);
        // The sizes explain the places checked later: a 4 x 4 piece centred on the frame starts at
        // ((320 - 4) / 2, (200 - 4) / 2) = (158, 98), and piece 11, 10 wide, starts at 310 to end
        // at the right border.
        fixtures::MakeSolid(texts[11], 10, 4, 0x00FFFFFF, true);
        fixtures::MakeSolid(texts[12], 8, 8, 0x00FFFFFF, true);
        mask.Resize(320, 200);
        fixtures::Fill(mask, [](int32_t x, int32_t) { return x < 160 ? 0x00000000u : 0x00FFFFFFu; });
        target.Resize(320, 200);
        target.Clear(kPrevious);
    }

    static DivisionTables* tables;
    Image backdrop, name, mask;
    Image texts[TitlePart::kTextCount];
    TitlePart part;
    Image scratch;
    Image target;
};

DivisionTables* Title::tables = nullptr;

TEST_F(Title, OpeningWipesTheBackdropInAndClearsTheBlur)
{
    part.Draw(target, 0);  // wipe level 0, radius 63 over a uniform frame
    // The nearest border is about 100 rows away, beyond the radius of 63, so blurring equal pixels
    // changes nothing here.
    EXPECT_EQ(Rgb(target, 160, 100), kPrevious);
    EXPECT_LT(Blue(Rgb(target, 160, 0)), Blue(kPrevious));  // the edges fade
    // Without this the second draw would start from the blurred frame of the first.
    target.Clear(kPrevious);
    part.Draw(target, 1499);  // level 254, radius 0: where the mask is dark the backdrop, elsewhere the frame
    EXPECT_EQ(Rgb(target, 0, 0), kBackdrop);
    EXPECT_EQ(Rgb(target, 159, 199), kBackdrop);
    EXPECT_EQ(Rgb(target, 160, 0), kPrevious);
    EXPECT_EQ(Rgb(target, 319, 199), kPrevious);
}

TEST_F(Title, MosaicLevelRisesAfterTheOpening)
{
    fixtures::Fill(backdrop, [](int32_t x, int32_t y) { return fixtures::Coded(x, y); });
    const struct {
        uint32_t t;
        bool mosaic;
    } cases[] = {{1500, true}, {1501, false}, {1546, false}, {3000, true}};
    for (const auto& c : cases) {
        part.Draw(target, c.t);
        EXPECT_EQ(fixtures::SameRgb(target, backdrop), !c.mosaic) << c.t;
    }
}

TEST_F(Title, MosaicIsTheSixteenCopiesBlendedTurnedAcrossAndDown)
{
    // Times without text pieces: the frame before the mosaic is the backdrop. Levels 0 to 32, turns
    // from 0 to most of the frame.
    fixtures::Fill(backdrop, [](int32_t x, int32_t y) { return fixtures::Coded(x, y) | (x & 0xF) << 28; });
    for (uint32_t t : {1501u, 2000u, 2999u, 3000u, 28160u, 30000u, 33599u}) {
        part.Draw(target, t);
        Image copies(320, 200), expected(320, 200);
        expected.Copy(backdrop, 0, 0);
        // The copies are scaled from the plain backdrop, so this has to come before the blends
        // change expected. At 96 x 60 on a grid of 80 x 50, neighbours overlap by 16 columns and
        // 10 rows.
        for (int32_t y = 0; y < 200; y += 50)
            for (int32_t x = 0; x < 320; x += 80) copies.CopyScaled(expected, 96, 60, x, y);
        const auto level = static_cast<int32_t>(t > 1500 && t <= 3000 ? (t - 1500) * 32 / 1500 : 32);
        const auto xo = static_cast<int32_t>(t / 16 % 320), yo = static_cast<int32_t>(t / 16 % 200);
        // Each pair of blends wraps the copies round the frame: at t = 30000 xo is 1875 % 320 =
        // 275, so one covers columns 45 to 319 and the other 0 to 44. The vertical pair mixes into
        // the result of the horizontal pair, so the order counts.
        expected.Blend(copies, 320 - xo, 0, level);
        expected.Blend(copies, -xo, 0, level);
        expected.Blend(copies, 0, 200 - yo, level);
        expected.Blend(copies, 0, -yo, level);
        for (int32_t i = 0; i < 320 * 200; ++i) ASSERT_EQ(target.pixels[i], expected.pixels[i]) << t << " at " << i;
    }
}

TEST_F(Title, PiecesComeInTurnAndLeaveTogether)
{
    struct Place {
        int32_t x, y;
    };
    const Place places[TitlePart::kTextCount] = {
        {30, 20},   {250, 80}, {80, 120}, {190, 40}, {130, 100}, {90, 65}, {40, 140},
        {200, 120}, {60, 40},  {120, 80}, {158, 98}, {310, 60},  {0, 0},
    };
    const struct {
        uint32_t t;
        std::set<int32_t> shown;
    } cases[] = {
        {3499, {}},
        {3500, {0}},
        {5000, {0, 1}},
        {18499, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {19999, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {20000, {12}},
        {22999, {}},  // s12 at level 1
        {23000, {11}},
        {26000, {11}},
        {27999, {}},  // s11 at level 1
        {28000, {}},
    };
    for (const auto& c : cases) {
        target.Clear(0);
        part.Draw(target, c.t);
        for (int32_t k = 0; k < TitlePart::kTextCount; ++k) {
            // Samples one pixel inside the piece's corner. The backdrop is 32 and a piece is
            // white, and the gap between the limits 120 and 140 leaves room for what the mosaic
            // mixes in.
            const int32_t level = Blue(Rgb(target, places[k].x + 1, places[k].y + 1));
            if (c.shown.count(k))
                EXPECT_GT(level, 140) << "t " << c.t << " piece " << k;
            else
                EXPECT_LT(level, 120) << "t " << c.t << " piece " << k;
        }
    }
}

TEST_F(Title, ReleaseShrinksEveryPicture)
{
    part.Release();
    EXPECT_EQ(backdrop.width * backdrop.height, 1);
    EXPECT_EQ(name.width * name.height, 1);
    for (const Image& piece : texts) EXPECT_EQ(piece.width * piece.height, 1);
    // The mask keeps its size; only the backdrop, the name and the pieces shrink to a single
    // pixel.
    EXPECT_EQ(mask.width, 320);
}

}  // namespace
