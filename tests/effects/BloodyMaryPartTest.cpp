// BloodyMaryPart: the pull-back footprints, the held picture, the pulse, the scroll and the text.
#include "effects/BloodyMaryPart.h"

#include <gtest/gtest.h>

#include "EffectsFixtures.h"

using fixtures::Rgb;

namespace {

// The offset is the centring term plus a shift, which runs from -730 to 0 in x and from 730 to
// about 40 in y while the size shrinks from ten times to one.
TEST(BloodyMaryPart, PullBackFromTenfoldToNaturalSize)
{
    const BloodyMaryPart::Footprint start = BloodyMaryPart::PullBack(0, 320, 420);
    EXPECT_EQ(start.width, 3200);
    EXPECT_EQ(start.height, 4200);
    EXPECT_EQ(start.x, -2170);  // (320 - 3200) / 2 - 730
    EXPECT_EQ(start.y, -1270);  // 730 + (200 - 4200) / 2
    const BloodyMaryPart::Footprint end = BloodyMaryPart::PullBack(14000, 320, 420);
    EXPECT_EQ(end.width, 320);
    EXPECT_EQ(end.height, 420);
    EXPECT_EQ(end.x, 0);
    EXPECT_EQ(end.y, -71);  // 39 + (200 - 420) / 2: 14000 x 0.0028571428 falls short of 40
    // An odd picture size shows that width and height are brought to even numbers at each sampled
    // instant, even at 14000, where the natural size itself is odd.
    for (uint32_t t = 0; t <= 14000; t += 700) {
        const BloodyMaryPart::Footprint f = BloodyMaryPart::PullBack(t, 321, 419);
        EXPECT_EQ(f.width % 2, 0) << t;
        EXPECT_EQ(f.height % 2, 0) << t;
    }
}

TEST(BloodyMaryPart, PulseRisesThenFalls)
{
    // -1 means no pulse. The rise lasts 500 ms: 499 * 255 / 500 truncates to 254. The fall fits
    // 255 minus the same fraction, so 15199 gives 255 - 254 = 1.
    const std::pair<uint32_t, int32_t> cases[] = {
        {14199, -1}, {14200, 0}, {14699, 254}, {14700, 255}, {15199, 1}, {15200, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(BloodyMaryPart::PulseLevel(c.first), c.second) << c.first;
}

// The part is built while its images are still empty, and tests change them later, so it must read
// the fixture's own images at draw time. They are declared before it because members are
// constructed in that order.
struct BloodyMaryFrames : ::testing::Test {
    BloodyMaryFrames() : part(picture, text)
    {
        picture.Resize(320, 420);
        fixtures::Fill(picture, [](int32_t x, int32_t y) { return fixtures::Coded(x, y); });
        text.Resize(320, 200);
        text.Clear(0xFF00C000u);
        text.hasAlpha = 1;
        target.Resize(320, 200);
        target.Clear(0);
    }
    Image picture;
    Image text;
    BloodyMaryPart part;
    Image target;
};

TEST_F(BloodyMaryFrames, HeldPictureAndScroll)
{
    // The picture is shown unscaled, 150 rows of travel over 3000 ms: 17999 gives 70 + 999 * 150 /
    // 3000 = 119, truncated.
    const struct {
        uint32_t t;
        int32_t firstRow;                                               // picture row shown in the frame's top row
    } cases[] = {{14000, 70}, {16999, 70}, {17000, 70}, {17999, 119}};  // the text stays out until 18000
    for (const auto& c : cases) {
        part.Draw(target, c.t);
        EXPECT_EQ(Rgb(target, 5, 0), fixtures::Coded(5, c.firstRow)) << c.t;
        EXPECT_EQ(Rgb(target, 300, 199), fixtures::Coded(300, c.firstRow + 199)) << c.t;
    }
}

TEST_F(BloodyMaryFrames, PulseBoostsRedDominatedPixels)
{
    picture.Clear(0x00804020);  // red dominant, above 32
    part.Draw(target, 14700);   // k = 255: red + 127
    EXPECT_EQ(Rgb(target, 10, 10), 0x00FF4020u);
    // The pulse is over and the plain colour is back, so the boost must not have been written into
    // the picture.
    part.Draw(target, 15200);
    EXPECT_EQ(Rgb(target, 10, 10), 0x00804020u);
}

TEST_F(BloodyMaryFrames, TextFadesInWithoutItsAlphaAndStays)
{
    part.Draw(target, 17999);
    EXPECT_EQ(text.hasAlpha, 1);
    part.Draw(target, 18000);  // level 0: the picture alone
    // The part clears the flag on the caller's image, and not before the first draw that needs the
    // text.
    EXPECT_EQ(text.hasAlpha, 0);
    EXPECT_EQ(Rgb(target, 5, 0), fixtures::Coded(5, 70 + 1000 * 150 / 3000));
    part.Draw(target, 20000);
    EXPECT_EQ(fixtures::At(target, 0, 0), 0xFF00C000u);
    EXPECT_EQ(fixtures::At(target, 319, 199), 0xFF00C000u);
}

TEST_F(BloodyMaryFrames, AnyPictureSizeStaysInsideTheFrame)
{
    // Sizes below and beyond the frame in either direction, drawn at instants from the pull-back
    // to the finished text.
    for (const auto& size : {std::pair<int32_t, int32_t>{1, 1}, {7, 3}, {2000, 10}, {10, 2000}}) {
        picture.Resize(size.first, size.second);
        picture.Clear(0x00406080);
        for (uint32_t t : {0u, 7000u, 14000u, 14700u, 17000u, 19000u, 21000u}) part.Draw(target, t);
        EXPECT_EQ(fixtures::At(target, 160, 100), 0xFF00C000u);  // the last frame is the text
    }
}

}  // namespace
