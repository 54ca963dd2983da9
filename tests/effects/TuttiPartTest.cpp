// TuttiPart: the scroll, the active piece and an echo, the sweep, and the flash levels.
#include "effects/TuttiPart.h"

#include <gtest/gtest.h>

#include "EffectsFixtures.h"

using fixtures::Blue;
using fixtures::Coded;
using fixtures::Rgb;

namespace {

// Checks the timing functions of TuttiPart on their own, then the frames that Draw makes from a
// tall picture and small white pieces. The timing functions are static and need no images; a piece
// of -1 means that none is active. The frame tests use a coded picture, whose colour tells which
// source pixel landed where, so the scroll offset of the moment enters their expected values.
// Moments are picked on both sides of a change, such as 1999 and 2000 for the first piece.
TEST(TuttiPart, PieceAndFlashTimes)
{
    const struct {
        uint32_t t;
        int32_t piece;
        int32_t flash;
    } cases[] = {
        {0, -1, 0},   {1600, -1, 0}, {1616, -1, 63}, {1999, -1, 39}, {2000, 0, 39},  {2599, 0, 1},
        {2600, 0, 0}, {3216, 0, 63}, {5199, 0, 0},   {5200, 1, 0},   {5216, 1, 63},  {7616, 1, 63},
        {8599, 2, 1}, {8600, 2, 0},  {11600, 3, 0},  {17999, 4, 0},  {18000, -1, 0}, {30000, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TuttiPart::ActivePiece(c.t), c.piece) << c.t;
        EXPECT_EQ(TuttiPart::FlashLevel(c.t), c.flash) << c.t;
    }
}

struct TuttiFrames : ::testing::Test {
    TuttiFrames() : part(tall, texts)
    {
        // The picture is 60 rows taller than the frame, which gives the scroll its range from 60
        // down to 0.
        tall.Resize(320, 260);
        fixtures::Fill(tall, [](int32_t x, int32_t y) { return Coded(x, y); });
        for (Image& piece : texts) fixtures::MakeSolid(piece, 2, 2, 0x00FFFFFF, true);
        fixtures::MakeSolid(texts[5], 10, 20, 0x00FFFFFF, true);
        target.Resize(320, 200);
        target.Clear(0);
    }
    Image tall;
    Image texts[TuttiPart::kTextCount];
    TuttiPart part;
    Image target;
};

TEST_F(TuttiFrames, BackgroundScrollsFromBottomToTop)
{
    // At 1000 the offset is 60 - 1000 x 60 / 30000 = 58.
    const std::pair<uint32_t, int32_t> cases[] = {{0, 60}, {1000, 58}, {30000, 0}};
    for (const auto& c : cases) {
        part.Draw(target, c.first);
        EXPECT_EQ(Rgb(target, 7, 0), Coded(7, c.second)) << c.first;
        EXPECT_EQ(Rgb(target, 319, 199), Coded(319, c.second + 199)) << c.first;
    }
}

TEST_F(TuttiFrames, PiecesAtTheirAnchorsWithEchoes)
{
    part.Draw(target, 1999);
    EXPECT_LT(Blue(Rgb(target, 50, 80)), 200);
    part.Draw(target, 3000);  // s0 at (50, 80), no flash
    // White at weight 255 ends at 254, not 255: (255 x 255) >> 8 = 254, and the background's share
    // of 1 cannot lift it unless it is 255 itself.
    EXPECT_EQ(Rgb(target, 50, 80), 0x00FEFEFEu);
    EXPECT_EQ(Rgb(target, 51, 81), 0x00FEFEFEu);
    EXPECT_EQ(Rgb(target, 52, 80), Coded(52, 80 + 54));
    // The second echo at (83, 145) at level 32: weight 31 with alpha 255.
    const uint32_t d = Coded(83, 145 + 54);
    EXPECT_EQ(Blue(Rgb(target, 83, 145)), (255 * 31 + Blue(d) * 225) >> 8);
    part.Draw(target, 17999);  // s4 centred
    // A 2 x 2 piece is centred at ((320 - 2) / 2, (200 - 2) / 2) = (159, 99).
    EXPECT_EQ(Rgb(target, 159, 99), 0x00FEFEFEu);
    part.Draw(target, 18000);
    EXPECT_NE(Rgb(target, 159, 99), 0x00FEFEFEu);
}

TEST_F(TuttiFrames, SweepCrossesAtFrameHeight)
{
    part.Draw(target, 18000);  // enters at x = 320: nothing of it yet
    EXPECT_EQ(Rgb(target, 319, 100), Coded(319, 100 + 24));
    part.Draw(target, 19600);  // s5 as 100 x 200 at x = 320 - 1600 x 420 / 3200 = 110
    // Columns 109 and 210 lie just outside the piece, 110 and 209 just inside; the sample in row
    // 199 shows that it reaches the bottom of the frame.
    EXPECT_LT(Blue(Rgb(target, 109, 50)), 16);
    EXPECT_GT(Blue(Rgb(target, 110, 50)), 190);
    EXPECT_GT(Blue(Rgb(target, 209, 199)), 190);
    EXPECT_LT(Blue(Rgb(target, 210, 50)), 16);
    // After the full 3200 the piece is at x = 320 - 420 = -100, so its 100 columns have just left
    // the frame.
    part.Draw(target, 21200);
    EXPECT_LT(Blue(Rgb(target, 0, 50)), 16);
}

TEST_F(TuttiFrames, FlashIsAWhiteVeil)
{
    part.Draw(target, 1616);  // level 63
    // The scroll has moved 1616 x 60 / 30000 = 3 whole rows by now, which leaves an offset of 57.
    const uint32_t d = Coded(10, 10 + 57);
    EXPECT_EQ(fixtures::Red(Rgb(target, 10, 10)), (fixtures::Red(d) * (256 - 63) + 255 * 63) >> 8);
    EXPECT_EQ(Blue(Rgb(target, 10, 10)), (Blue(d) * (256 - 63) + 255 * 63) >> 8);
}

TEST_F(TuttiFrames, ShortPicturesAndEmptyPiecesStayInside)
{
    tall.Resize(3, 5);
    tall.Clear(0x00102030);
    texts[5].Resize(0, 0);
    target.Clear(0x00445566);
    // A flash would veil the whole frame and change the corner pixel tested below. 19000 falls in
    // the sweep, which uses the empty piece.
    for (uint32_t t : {0u, 3000u, 15000u, 19000u, 29999u})  // no flash at these times
        part.Draw(target, t);
    EXPECT_EQ(Rgb(target, 319, 199), 0x00445566u);  // beyond the tiny picture and every echo
}

}  // namespace
