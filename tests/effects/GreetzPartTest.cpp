// GreetzPart: the displacement tables, the distortion pass, the slots and the greeting zoom.
#include "effects/GreetzPart.h"

#include <cstdlib>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

#include "EffectsFixtures.h"
#include "effects/GreetingNames.h"

using fixtures::At;
using fixtures::Rgb;

namespace {

constexpr uint32_t kSentinel = 0x00123456;

// A glyph sheet of solid light cells: every glyph is a full 32 x 32 block.
struct LightSheet {
    LightSheet() : sheet(512, 512) { sheet.Clear(0x00F0F0F0); }
    Image sheet;
};

struct Greetz : LightSheet, ::testing::Test {
    Greetz() : part(sheet, background)
    {
        background.Resize(320, 200);
        background.Clear(0);
        target.Resize(320, 200);
        target.Clear(0);
    }
    Image background;  // before the part, which keeps it
    Image target;
    GreetzPart part;
};

TEST_F(Greetz, TablesHoldTheWaveSums)
{
    ASSERT_TRUE(part.IsReady());
    const struct {
        int32_t x, y, column, row;
    } cases[] = {
        {0, 0, 29, 48},      {639, 399, 8, 2},   {100, 200, -32, -14},
        {256, 150, -29, -7}, {384, 274, -11, 5}, {320, 7, -17, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(part.ColumnShift(c.x, c.y), c.column) << c.x << "," << c.y;
        EXPECT_EQ(part.RowShift(c.x, c.y), c.row) << c.x << "," << c.y;
    }
    std::vector<Bytef> columns;
    std::vector<Bytef> rows;
    for (int32_t y = 0; y < GreetzPart::kTableHeight; ++y) {
        for (int32_t x = 0; x < GreetzPart::kTableWidth; ++x) {
            ASSERT_LE(std::abs(part.ColumnShift(x, y)), 112);
            ASSERT_LE(std::abs(part.RowShift(x, y)), 64);
            columns.push_back(static_cast<Bytef>(part.ColumnShift(x, y)));
            rows.push_back(static_cast<Bytef>(part.RowShift(x, y)));
        }
    }
    // Checksums of both whole tables, from an independent evaluation of the same sums.
    EXPECT_EQ(crc32(0, columns.data(), static_cast<uInt>(columns.size())), 0x0FC5A565u);
    EXPECT_EQ(crc32(0, rows.data(), static_cast<uInt>(rows.size())), 0x4B5F5AA5u);
}

TEST_F(Greetz, DistortSamplesInsideTheBackdropOnly)
{
    const int32_t windows[][4] = {{10, 20, 30, 40}, {0, 0, 0, 0}, {320, 200, 320, 200}, {1, 199, 319, 1}};
    for (const auto& size : {std::pair<int32_t, int32_t>{320, 200}, {100, 60}, {317, 203}, {420, 210}})
        for (const auto& w : windows) {
            background.Resize(size.first, size.second);
            fixtures::Fill(background, [](int32_t x, int32_t y) { return fixtures::Coded(x, y); });
            target.Clear(kSentinel);
            part.Distort(target, background, w[0], w[1], w[2], w[3]);
            const int32_t columns = std::min(319, size.first);
            const int32_t rows = std::min(199, size.second);
            for (int32_t y = 0; y < 200; ++y) {
                for (int32_t x = 0; x < 320; ++x) {
                    const int32_t r = y + part.RowShift(w[0] + x, w[1] + y);
                    const int32_t k = x + part.ColumnShift(w[2] + x, w[3] + y);
                    const bool inside = r >= 0 && r < rows && k >= 0 && k < columns;
                    ASSERT_EQ(At(target, x, y), inside ? fixtures::Coded(k, r) : kSentinel) << x << "," << y;
                }
            }
        }
}

TEST_F(Greetz, EachSlotRendersItsGreetingOnce)
{
    const struct {
        uint32_t t;
        int32_t slot;
        int32_t width;  // 25 x (length + 1)
        uint32_t renders;
    } cases[] = {
        {0, 0, 50, 1},                             // a space
        {1, 0, 50, 1},                             // same slot: no new rendering
        {1048, 0, 50, 1},    {1049, 1, 50, 2},     // n = 1050
        {2099, 2, 125, 3},                         // the first greeting
        {2100, 2, 125, 3},   {22048, 20, 150, 4},  // the last one
        {22049, 20, 150, 4},                       // n = 22050: the greetings are over
        {40000, 20, 150, 4},
    };
    for (const auto& c : cases) {
        part.Draw(target, c.t);
        EXPECT_EQ(part.CurrentSlot(), c.slot) << c.t;
        EXPECT_EQ(part.TextImage().width, c.width) << c.t;
        EXPECT_EQ(part.TextImage().height, 32) << c.t;
        EXPECT_EQ(part.RenderCount(), c.renders) << c.t;
    }
    EXPECT_EQ(part.TextImage().hasAlpha, 1);
}

TEST_F(Greetz, GreetingZoomsInAndFades)
{
    part.Draw(target, 2099);  // four times the size, level 0: nothing shows
    EXPECT_EQ(Rgb(target, 160, 100), 0u);
    part.Draw(target, 3148);  // natural size, full level: 124 x 32 at (98, 84)
    EXPECT_GT(fixtures::Blue(Rgb(target, 110, 100)), 230);
    EXPECT_NEAR(fixtures::Blue(Rgb(target, 97, 100)), 118, 2);  // the ghost alone: 161 x 41 at (79, 79), level 127
    EXPECT_EQ(Rgb(target, 78, 100), 0u);
    EXPECT_EQ(Rgb(target, 160, 60), 0u);
}

TEST_F(Greetz, OverBlackMatchesAClearedFrameDrawn)
{
    // Old frame content everywhere; backdrops of the frame's size, smaller (many pixels without a
    // sample) and too large for 16-bit offsets (pixel by pixel); frames larger than the tables'
    // window (cleared first) and narrower than it (a tail after the groups of eight); the greeting
    // over it all.
    uint32_t seed = 11;
    const auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
    const struct {
        int32_t bw, bh, fw, fh;
        uint32_t t;
    } cases[] = {{320, 200, 320, 200, 3000}, {100, 60, 320, 200, 500}, {317, 203, 320, 200, 9000},
                 {100, 60, 330, 210, 3148},  {100, 60, 317, 199, 500}, {420, 210, 320, 200, 9000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        background.Resize(c.bw, c.bh);
        fixtures::Fill(background, [](int32_t x, int32_t y) { return fixtures::Coded(x, y); });
        Image frame(c.fw, c.fh), expected(c.fw, c.fh);
        fixtures::Fill(frame, [&](int32_t, int32_t) { return next(); });
        frame.SetError("old");
        expected.Clear(0x000000);
        part.Draw(expected, c.t);
        part.DrawOverBlack(frame, c.t);
        for (int32_t i = 0; i < c.fw * c.fh; ++i) ASSERT_EQ(frame.pixels[i], expected.pixels[i]) << "word " << i;
        EXPECT_STREQ(frame.errorText, "");
    }
}

TEST(GreetzTexts, NamesFitTheFont)
{
    EXPECT_STREQ(greetings::kTexts[0], " ");
    EXPECT_STREQ(greetings::kTexts[1], " ");
    for (int32_t i = 2; i < greetings::kRecordCount; ++i) {
        const std::string name = greetings::kTexts[i];
        EXPECT_GE(name.size(), 4u) << name;
        EXPECT_LE(name.size(), 11u) << name;
        for (char c : name) EXPECT_TRUE(c == ' ' || BitmapFont::GlyphNumber(static_cast<uint8_t>(c)) != 0) << name;
    }
}

}  // namespace
