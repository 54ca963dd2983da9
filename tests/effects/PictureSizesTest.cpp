// Every part draws with pictures of any size (users may replace them) without leaving its buffers: the
// 2D parts through all their windows for each size, the 3D parts at the times where their windows change.
#include <gtest/gtest.h>

#include "Effects3dFixtures.h"
#include "EffectsFixtures.h"
#include "effects/BloodyMaryPart.h"
#include "effects/CityPart.h"
#include "effects/CreditsPart.h"
#include "effects/FalconPart.h"
#include "effects/FlowerEndPart.h"
#include "effects/FlowerPart.h"
#include "effects/GreetzPart.h"
#include "effects/LogoPart.h"
#include "effects/TitlePart.h"
#include "effects/TuttiPart.h"
#include "effects/WarsPart.h"
#include "imaging/DivisionTables.h"

namespace {

// Draws the effect parts with pictures from 1 x 1 to well beyond the 320 x 200 frame, so that
// clipping and scaling meet extreme sizes. Two parameterised tests step the 2D parts through time
// lists, and a last test runs the 3D parts at chosen times. The parts of a test draw over one
// another in one frame. Few pixels are compared: the frame must keep its size, and an access
// outside a buffer shows up as a crash or in a memory checker.
struct Size {
    int32_t w, h;
};

// Sizes smaller, narrower, taller and larger than the frame.
constexpr Size kSizes[] = {{1, 1}, {3, 700}, {700, 3}, {17, 13}, {641, 401}};

// Frame times across every window of every part.
std::vector<uint32_t> Times(uint32_t end, uint32_t step)
{
    // A step of 0 would loop forever. The end itself is listed only when it is a multiple of the
    // step: Times(23000, 350) runs to 22750, then adds 23001.
    std::vector<uint32_t> t;
    for (uint32_t v = 0; v <= end; v += step) t.push_back(v);
    t.push_back(end + 1);
    // The largest uint32_t: adding anything to it wraps round to a small time.
    t.push_back(0xFFFFFFFFu);
    return t;
}

void Paint(Image& img, Size s, bool alpha)
{
    img.Resize(s.w, s.h);
    fixtures::Fill(img, [](int32_t x, int32_t y) { return fixtures::Coded(x, y); });
    if (alpha) {
        img.BuildAlpha(0);
        img.hasAlpha = 1;
    }
}

// googletest builds a new fixture for each test and size, so the frame starts black each time but
// carries over from part to part within a test.
struct PictureSizes : ::testing::TestWithParam<Size> {
    PictureSizes() : frame(320, 200), scratch(320, 200) { frame.Clear(0); }
    Image frame;
    Image scratch;
};

TEST_P(PictureSizes, TitleAndCredits)
{
    DivisionTables tables;
    ASSERT_TRUE(tables.Build([](int) { return true; }));
    Image backdrop, name, mask, code, gfx, music;
    Image texts[TitlePart::kTextCount];
    Paint(backdrop, GetParam(), false);
    Paint(name, GetParam(), true);
    Paint(mask, GetParam(), false);
    for (Image& text : texts) Paint(text, GetParam(), true);
    for (Image* page : {&code, &gfx, &music}) Paint(*page, GetParam(), false);
    TitlePart title(backdrop, name, texts, mask, scratch, tables);
    CreditsPart credits(1000, 8000, code, gfx, music);
    ASSERT_TRUE(credits.IsReady());
    for (uint32_t t : Times(30000, 250)) title.Draw(frame, t);
    for (uint32_t t : Times(8000, 250)) {
        credits.DrawFirst(frame, t);
        credits.DrawSecond(frame, t);
        credits.DrawThird(frame, t);
    }
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
}

TEST_P(PictureSizes, GreetingsTuttiBloodyMaryAndWars)
{
    Image sheet, backdrop, tall, bloody, text, wars[4];
    Image texts[TuttiPart::kTextCount];
    Paint(sheet, GetParam(), true);
    Paint(backdrop, GetParam(), false);
    Paint(tall, GetParam(), false);
    Paint(bloody, GetParam(), false);
    Paint(text, GetParam(), true);
    for (Image& w : wars) Paint(w, GetParam(), false);
    for (Image& t : texts) Paint(t, GetParam(), true);
    GreetzPart greetz(sheet, backdrop);
    // Must hold even with a 1 x 1 glyph sheet.
    ASSERT_TRUE(greetz.IsReady());
    TuttiPart tutti(tall, texts);
    BloodyMaryPart bloodyMary(bloody, text);
    WarsPart warsPart(wars[0], wars[1], wars[2], wars[3]);
    for (uint32_t t : Times(23000, 350)) greetz.Draw(frame, t);
    for (uint32_t t : Times(30000, 200)) tutti.Draw(frame, t);
    for (uint32_t t : Times(21000, 250)) bloodyMary.Draw(frame, t);
    for (uint32_t t : Times(48000, 250)) warsPart.Draw(frame, t);
    // Reads what the call at 0xFFFFFFFF left, so the wars loop has to stay last.
    EXPECT_EQ(fixtures::Rgb(frame, 160, 100), 0u);  // the wars part ends on black
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSizes, ::testing::ValuesIn(kSizes));

TEST(PartPictureSizes, AnySizeDrawsWithinTheFrame)
{
    // 321 x 201 is one pixel over: the flower part centres it at (320 - 321) / 2 = 0, so it
    // overhangs only right and bottom, while a width of 700 gives -190 and is cut on both sides.
    const Size sizes[] = {{1, 1}, {700, 450}, {2, 900}, {900, 2}, {321, 201}};
    // In the flower part 31000 falls in the fade, 34000 in the blurred copy, 36000 in the plain
    // title, 39000 in the blurred blend and 44500 to 48500 in the flower picture.
    const uint32_t times[] = {0,     1500,  5001,  5999,  9000,  13000, 16001, 25000, 28000, 29999, 30000,
                              30001, 31000, 34000, 36000, 38000, 39000, 40000, 44500, 46000, 48500, 51000};
    DivisionTables tables;
    ASSERT_TRUE(tables.Build([](int) { return true; }));
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Image pictures[5];
        for (Image& p : pictures) {
            p.Resize(size.w, size.h);
            fixtures::Fill(p, fixtures::Coded);
            // Only the flag is set here, without BuildAlpha, so the alpha bytes stay as the fill
            // wrote them.
            p.hasAlpha = 1;
        }
        Image mask(320, 200), scratch(320, 200), frame(320, 200);
        mask.Clear(0x00808080);
        scratch.Clear(0);
        Scene flowerScene, logoScene, falconScene, cityScene, endScene;
        for (Scene* s : {&flowerScene, &falconScene, &cityScene, &endScene}) ASSERT_TRUE(fixtures::LoadSquare(*s));
        fixtures::SquareOptions floor;
        floor.plane = fixtures::Plane::Floor;
        ASSERT_TRUE(fixtures::LoadSquare(logoScene, floor));

        FlowerPart flower(pictures[0], pictures[1], pictures[2], pictures[3], flowerScene, tables);
        // pictures[4] goes to this part alone, because its capture overwrites the picture.
        LogoPart logo(pictures[4], scratch, logoScene);
        FalconPart falcon(pictures[0], pictures[2], mask, scratch, falconScene);
        CityPart city(pictures[0], pictures[1], cityScene);
        FlowerEndPart end(scratch, endScene);
        for (const uint32_t t : times) {
            frame.Clear(0);
            flower.Draw(frame, t);
            // Halving turns 5001 and 5999 into 2500 and 2999, inside the flash window from 2000 to
            // 2999. From 16001 the time passes unchanged, so the capture takes place.
            logo.Draw(frame, t < 16001 ? t / 2 : t);
            falcon.Draw(frame, t);
            city.Draw(frame, t);
            end.Draw(frame, t);
            ASSERT_TRUE(frame.IsUsable());
            EXPECT_EQ(frame.width, 320);
            EXPECT_EQ(frame.height, 200);
        }
        EXPECT_EQ(pictures[4].width, size.w);  // the held frame is captured into the picture as it is
        EXPECT_EQ(pictures[4].height, size.h);
    }
}

}  // namespace
