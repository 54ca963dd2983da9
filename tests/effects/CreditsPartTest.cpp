// CreditsPart: the zoom maps, the smoothing pass, the transitions and the feedback kept between pages.
#include "effects/CreditsPart.h"

#include <gtest/gtest.h>

#include <random>

#include "EffectsFixtures.h"

using fixtures::At;
using fixtures::Rgb;

namespace {

constexpr uint32_t kSentinel = 0x00123456;

// Three black pages, made before the part prepares them.
struct CreditPages {
    CreditPages()
    {
        for (Image* page : {&code, &gfx, &music}) fixtures::MakeSolid(*page, 320, 200, 0);
    }
    Image code, gfx, music;
};

struct Credits : CreditPages, ::testing::Test {
    Credits() : part(1000, 8000, code, gfx, music)
    {
        target.Resize(320, 200);
        target.Clear(kSentinel);
    }
    // A white 40 x 40 box on black, prepared again as the part prepares its pages.
    static void BoxPage(Image& page)
    {
        fixtures::Fill(
            page, [](int32_t x, int32_t y) { return (x >= 140 && x < 180 && y >= 80 && y < 120) ? 0x00FFFFFFu : 0u; });
        page.BuildAlpha(0);
        page.hasAlpha = 1;
    }
    CreditsPart part;
    Image target;
};

TEST_F(Credits, PreparesPagesAndStartsBlack)
{
    ASSERT_TRUE(part.IsReady());
    EXPECT_EQ(part.EdgeTime(), 1001u);
    EXPECT_EQ(code.hasAlpha, 1);
    EXPECT_EQ(At(part.Feedback(), 100, 100), 0u);
}

TEST_F(Credits, MapsAboutTheCentreAtTimeZero)
{
    part.DrawFirst(target, 0);           // centre (240, 100)
    EXPECT_EQ(part.ColumnMap()[0], 35);  // 240 - 204.0000057, truncated
    EXPECT_EQ(part.ColumnMap()[240], 240);
    EXPECT_EQ(part.ColumnMap()[319], 307);
    EXPECT_EQ(part.RowMap()[0], 14);  // 100 - 85.0000024
    EXPECT_EQ(part.RowMap()[100], 100);
    EXPECT_EQ(part.RowMap()[199], 184);
    part.DrawThird(target, 0);  // centre (160, 150)
    EXPECT_EQ(part.ColumnMap()[160], 160);
    EXPECT_EQ(part.RowMap()[150], 150);
    EXPECT_EQ(part.RowMap()[0], 22);  // 150 - 127.5000036
}

TEST_F(Credits, RemapTakesEachPixelThroughBothMaps)
{
    // The zoom enlarges, so some rows read the same source row as the row above them.
    std::mt19937 random(3);
    Image source(320, 200), zoom(320, 200);
    fixtures::Fill(source, [&](int32_t, int32_t) { return static_cast<uint32_t>(random()); });
    for (const uint32_t t : {0u, 2345u}) {
        part.DrawThird(target, t);
        zoom.Clear(kSentinel);
        part.Remap(source, zoom);
        int32_t repeats = 0;
        for (int32_t y = 0; y < 200; ++y) {
            if (y > 0 && part.RowMap()[y] == part.RowMap()[y - 1]) ++repeats;
            for (int32_t x = 0; x < 320; ++x)
                ASSERT_EQ(At(zoom, x, y), At(source, part.ColumnMap()[x], part.RowMap()[y])) << x << "," << y;
        }
        EXPECT_GT(repeats, 0);
    }
}

TEST_F(Credits, SmoothAveragesFourNeighboursInsideTheBorder)
{
    Image source(320, 200);
    Image result(320, 200);
    fixtures::Fill(source, [](int32_t x, int32_t y) { return 0xFF000000u | fixtures::Coded(x, y); });
    result.Clear(kSentinel);
    part.Smooth(source, result);
    for (const auto& p : {std::pair<int32_t, int32_t>{1, 1}, {100, 50}, {318, 198}}) {
        const int32_t x = p.first;
        const int32_t y = p.second;
        uint32_t expected = 0;
        for (int32_t shift : {0, 8, 16}) {
            const uint32_t sum = ((At(source, x, y - 1) >> shift) & 0xFF) + ((At(source, x, y + 1) >> shift) & 0xFF) +
                ((At(source, x - 1, y) >> shift) & 0xFF) + ((At(source, x + 1, y) >> shift) & 0xFF);
            expected |= (sum >> 2) << shift;
        }
        EXPECT_EQ(At(result, x, y), expected) << x << "," << y;
    }
    EXPECT_EQ(At(result, 0, 5), 0u);
    EXPECT_EQ(At(result, 319, 198), 0u);
    EXPECT_EQ(At(result, 5, 0), kSentinel);
    EXPECT_EQ(At(result, 5, 199), kSentinel);
}

TEST_F(Credits, FirstPageSlidesInAndOutByHalves)
{
    part.DrawFirst(target, 0);  // both halves wholly outside
    EXPECT_EQ(Rgb(target, 0, 0), kSentinel);
    EXPECT_EQ(Rgb(target, 319, 199), kSentinel);

    BoxPage(code);
    part.DrawFirst(target, 500);  // q = 159: upper half from x = 161, lower half up to x = 158
    const Image& f = part.Feedback();
    EXPECT_EQ(Rgb(target, 160, 10), kSentinel);
    EXPECT_EQ(At(target, 170, 90), At(f, 9, 90));
    EXPECT_EQ(At(target, 158, 150), At(f, 319, 150));
    EXPECT_EQ(Rgb(target, 159, 150), kSentinel);

    part.DrawFirst(target, 1001);  // a plain copy
    EXPECT_EQ(At(target, 160, 100), At(f, 160, 100));
    EXPECT_EQ(At(target, 0, 0), At(f, 0, 0));

    target.Clear(kSentinel);
    part.DrawFirst(target, 7500);  // q = 159: the upper half leaves to the left, the lower one to the right
    EXPECT_EQ(At(target, 140, 90), At(f, 301, 90));
    EXPECT_EQ(Rgb(target, 159, 10), kSentinel);
    EXPECT_EQ(At(target, 170, 150), At(f, 9, 150));
    EXPECT_EQ(Rgb(target, 160, 150), kSentinel);
    target.Clear(kSentinel);
    part.DrawFirst(target, 8000);
    EXPECT_EQ(Rgb(target, 160, 100), kSentinel);
}

TEST_F(Credits, FadesOfTheOtherPages)
{
    BoxPage(gfx);
    part.DrawSecond(target, 0);  // level 0
    EXPECT_EQ(Rgb(target, 160, 100), kSentinel);
    part.DrawSecond(target, 7999);
    EXPECT_EQ(Rgb(target, 160, 100), kSentinel);
    target.Clear(0);
    part.DrawSecond(target, 1000);  // level 254 over black
    const uint32_t page = At(part.Feedback(), 160, 100);
    EXPECT_EQ(fixtures::Red(Rgb(target, 160, 100)), (fixtures::Red(page) * 254) >> 8);
    EXPECT_GT(fixtures::Red(Rgb(target, 160, 100)), 240);
}

TEST_F(Credits, TrailCarriesOverToTheNextPage)
{
    BoxPage(code);
    for (uint32_t t = 2000; t < 2200; t += 20) part.DrawFirst(target, t);
    // The graphics page is wholly transparent: what the frame shows is the first page's trail, tinted.
    part.DrawSecond(target, 4000);
    EXPECT_GT(fixtures::Red(Rgb(target, 160, 100)), 0);
    EXPECT_EQ(Rgb(target, 0, 100), 0u);  // column 0 is cleared by the smoothing
}

// The trail written out step by step: Remap into a zoom image, Smooth back, Modulate by the page's
// tint, BlendAlpha of the page, then the transfer of the page's phase. The part must show and keep
// exactly this, frame after frame, whatever its passes are fused into.
TEST_F(Credits, TrailMatchesTheStepByStepPasses)
{
    std::mt19937 random(7);
    for (Image* page : {&code, &gfx, &music}) {
        fixtures::Fill(*page, [&](int32_t x, int32_t y) {
            const bool ink = ((x / 23 + y / 17) % 3) == 0;  // patches of picture on black
            return ink ? static_cast<uint32_t>(random()) & 0x00FFFFFFu : 0u;
        });
        page->BuildAlpha(0);
        page->hasAlpha = 1;
    }
    Image plainFeedback(320, 200), plainZoom(320, 200), plainTarget(320, 200);
    plainFeedback.Clear(0);
    struct Phase {
        void (CreditsPart::*draw)(Image&, uint32_t);
        Image* page;
        uint32_t tint;
        bool slides;
    } phases[] = {{&CreditsPart::DrawFirst, &code, 0x0040C8C8, true},
                  {&CreditsPart::DrawSecond, &gfx, 0x00C84080, false},
                  {&CreditsPart::DrawThird, &music, 0x00C84040, false}};
    for (const Phase& phase : phases)
        for (uint32_t t = 0; t <= 8000; t += 331) {
            fixtures::Fill(target, [&](int32_t, int32_t) { return static_cast<uint32_t>(random()); });
            plainTarget.Copy(target, 0, 0);
            const bool covers = part.CoversWhole(target, t);
            (part.*phase.draw)(target, t);

            part.Remap(plainFeedback, plainZoom);  // the maps of this frame
            part.Smooth(plainZoom, plainFeedback);
            plainFeedback.Modulate(phase.tint);
            plainFeedback.BlendAlpha(*phase.page, 0, 0);
            const uint32_t edge = 1001, remaining = t < edge ? t : 8000 - t;
            ASSERT_EQ(covers, t >= edge && t <= 8000 - edge) << t;  // the plain copy below writes every pixel
            if (t >= edge && t <= 8000 - edge) {
                plainTarget.Copy(plainFeedback, 0, 0);
            } else if (!phase.slides) {
                plainTarget.Blend(plainFeedback, 0, 0, static_cast<int32_t>(remaining * 255 / edge));
            } else {
                const int32_t q = static_cast<int32_t>(remaining * 320 / edge);
                plainTarget.BlitRect(plainFeedback, t < edge ? 320 - q : q - 320, 0, 0, 0, 320, 100);
                plainTarget.BlitRect(plainFeedback, t < edge ? q - 320 : 320 - q, 100, 0, 100, 320, 200);
            }
            for (int32_t i = 0; i < 320 * 200; ++i) {
                ASSERT_EQ(part.Feedback().pixels[i], plainFeedback.pixels[i]) << "feedback word " << i << " at " << t;
                ASSERT_EQ(target.pixels[i], plainTarget.pixels[i]) << "target word " << i << " at " << t;
            }
        }
}

}  // namespace
