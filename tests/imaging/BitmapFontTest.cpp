// BitmapFont: the character table, cutting the sheet, measuring, pen movement, keying and scales.
#include "imaging/BitmapFont.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "effects/EffectsFixtures.h"

using fixtures::At;

namespace {

constexpr int32_t kCell = 4;

// Colour of sheet cell n (1-based), with no channel at 0 so that it never matches the black key.
uint32_t CellColour(int32_t n)
{
    return 0x00808000u | static_cast<uint32_t>(0x40 + n);
}

// A sheet of 16 x 6 cells of kCell pixels, cell n in column (n - 1) % 16 and row (n - 1) / 16.
void MakeSheet(Image& sheet, int32_t w = 16 * kCell, int32_t h = 6 * kCell)
{
    sheet.Resize(w, h);
    fixtures::Fill(sheet, [](int32_t x, int32_t y) { return CellColour((y / kCell) * 16 + x / kCell + 1); });
}

struct SmallFont : ::testing::Test {
    SmallFont() : font((MakeSheet(sheet), sheet), kCell, kCell, 0, 0, -1, 1, 0x000000, GlyphScaling::Nearest)
    {
        target.Resize(48, 24);
        target.Clear(0x00000000);
    }
    Image sheet;
    BitmapFont font;  // advance 3 across, 5 down
    Image target;
};

TEST(BitmapFontTable, GlyphNumbers)
{
    const struct {
        uint8_t c;
        int32_t glyph;
    } cases[] = {
        {'a', 1},   {'z', 26},  {'A', 27},  {'Z', 52}, {'1', 53},  {'9', 61},  {'0', 62},  {'(', 63},
        {')', 64},  {'&', 65},  {0xE9, 66}, {'"', 67}, {'\'', 68}, {'-', 69},  {0xE8, 70}, {'_', 71},
        {0xE7, 72}, {0xE0, 73}, {'+', 74},  {'*', 75}, {'/', 76},  {0xEA, 77}, {'?', 78},  {'!', 79},
        {'.', 80},  {',', 81},  {';', 82},  {':', 83}, {'<', 84},  {'>', 85},  {'^', 86},  {'$', 88},
        {'=', 89},  {'#', 90},  {' ', 0},   {'%', 0},  {'@', 0},   {0, 0},     {0xC9, 0},  {0xFF, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(BitmapFont::GlyphNumber(c.c), c.glyph) << "byte " << int(c.c);
    int32_t mapped = 0;
    for (int32_t b = 0; b < 256; ++b) {
        EXPECT_NE(BitmapFont::GlyphNumber(static_cast<uint8_t>(b)), 87) << "glyph 87 has no character";
        mapped += BitmapFont::GlyphNumber(static_cast<uint8_t>(b)) != 0;
    }
    EXPECT_EQ(mapped, 89);
}

TEST_F(SmallFont, CutsCellsInReadingOrderAndLeavesGlyphZeroBlank)
{
    ASSERT_TRUE(font.IsUsable());
    for (int32_t n : {1, 16, 17, 27, 86, 90}) {
        const Image& g = font.glyphs[n];
        ASSERT_EQ(g.width, kCell);
        EXPECT_EQ(At(g, 0, 0), CellColour(n)) << n;
        EXPECT_EQ(At(g, kCell - 1, kCell - 1), CellColour(n)) << n;
    }
    EXPECT_EQ(At(font.glyphs[0], 1, 1), 0u);
    EXPECT_EQ(font.tabWidth, 3);
}

TEST(BitmapFontSheet, SheetSmallerThanTheGridLeavesKeyColour)
{
    Image sheet;
    MakeSheet(sheet, 6, 4);  // one whole cell and two columns of the second
    BitmapFont font(sheet, kCell, kCell, 0, 0, 0, 0, 0x00000000, GlyphScaling::Nearest);
    EXPECT_EQ(At(font.glyphs[1], 3, 3), CellColour(1));
    EXPECT_EQ(At(font.glyphs[2], 1, 0), CellColour(2));
    EXPECT_EQ(At(font.glyphs[2], 2, 0), 0u);
    EXPECT_EQ(At(font.glyphs[3], 0, 0), 0u);
    EXPECT_EQ(At(font.glyphs[90], 0, 0), 0u);
}

TEST(BitmapFontSheet, NonPositiveCellStepStillEnds)
{
    Image sheet;
    MakeSheet(sheet);
    BitmapFont font(sheet, kCell, kCell, -kCell, -kCell, 0, 0, 0x00000000, GlyphScaling::Nearest);
    EXPECT_EQ(At(font.glyphs[90], 0, 0), CellColour(1));  // every cell cut at the origin
}

TEST(BitmapFontMeasure, SystemFontSizesAtScaleOneAndTwo)
{
    Image sheet(1, 1);
    sheet.Clear(0);
    BitmapFont font(sheet, 32, 32, 0, 0, -7, 0, 0x000000, GlyphScaling::Nearest);
    Image target(8, 8);
    font.DrawText(target, "ab", 0, 0, 1.0f, 1.0f);
    EXPECT_EQ(font.advanceX, 25);
    EXPECT_EQ(font.advanceY, 32);
    EXPECT_EQ(font.glyphWidth, 32);
    EXPECT_EQ(font.glyphHeight, 32);
    EXPECT_EQ(font.textLength, 2u);
    EXPECT_EQ(font.penX, 50);
    font.DrawText(target, "\t", 0, 0, 2.0f, 2.0f);
    EXPECT_EQ(font.advanceX, 50);
    EXPECT_EQ(font.glyphWidth, 64);
    EXPECT_EQ(font.penX, 96);  // a tab is three unscaled cells
}

TEST_F(SmallFont, DrawsGlyphsAlongThePen)
{
    font.DrawText(target, "ab", 2, 3, 1.0f, 1.0f);
    EXPECT_EQ(At(target, 2, 3), CellColour(1));
    EXPECT_EQ(At(target, 4, 6), CellColour(1));
    EXPECT_EQ(At(target, 5, 3), CellColour(2));  // b drawn 3 to the right, over a's last column
    EXPECT_EQ(At(target, 8, 6), CellColour(2));
    EXPECT_EQ(At(target, 9, 3), 0u);
    EXPECT_EQ(At(target, 2, 7), 0u);
}

TEST_F(SmallFont, LineFeedTabSpaceAndUnknownBytes)
{
    const struct {
        const char* text;
        int32_t x, y;  // where the last glyph lands, drawn from (2, 3)
        int32_t glyph;
    } cases[] = {
        {"a\nb", 2, 8, 2},    // next line, back to the left edge
        {" a", 5, 3, 1},      // a space draws nothing but advances
        {"\ta", 14, 3, 1},    // three unscaled cells
        {"%\xE9", 5, 3, 66},  // no glyph for '%', still an advance
        {"a\tb", 17, 3, 2},
    };
    for (const auto& c : cases) {
        target.Clear(0);
        font.DrawText(target, c.text, 2, 3, 1.0f, 1.0f);
        EXPECT_EQ(At(target, c.x, c.y), CellColour(c.glyph)) << c.text;
    }
    target.Clear(0);
    font.DrawText(target, " %\t", 2, 3, 1.0f, 1.0f);
    for (int32_t y = 0; y < target.height; ++y)
        for (int32_t x = 0; x < target.width; ++x) ASSERT_EQ(At(target, x, y), 0u);
}

TEST_F(SmallFont, KeyColourPixelsAreLeftOut)
{
    font.glyphs[1].pixels[0] = 0x00FF0000;  // green and blue at 0: matches the black key
    target.Clear(0x00123456);
    font.DrawText(target, "a", 0, 0, 1.0f, 1.0f);
    EXPECT_EQ(At(target, 0, 0), 0x00123456u);
    EXPECT_EQ(At(target, 1, 0), CellColour(1));
}

TEST_F(SmallFont, ScaleTwoDoublesFootprintAndAdvance)
{
    font.DrawText(target, "a", 2, 3, 2.0f, 2.0f);
    EXPECT_EQ(At(target, 9, 10), CellColour(1));
    EXPECT_EQ(At(target, 10, 3), 0u);
    EXPECT_EQ(At(target, 2, 11), 0u);
    target.Clear(0);
    font.DrawText(target, "ab", 2, 3, 2.0f, 2.0f);
    EXPECT_EQ(At(target, 7, 3), CellColour(1));
    EXPECT_EQ(At(target, 8, 3), CellColour(2));  // advance (4 - 1) x 2
}

TEST_F(SmallFont, InvalidScalesDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& s : {std::pair<float, float>{0.0f, 1.0f}, {1.0f, 0.0f}, {-1.0f, 1.0f}, {nan, 1.0f}, {1.0f, nan}}) {
        font.DrawText(target, "abc", 0, 0, s.first, s.second);
        EXPECT_EQ(At(target, 0, 0), 0u);
        EXPECT_EQ(At(target, 4, 0), 0u);
    }
}

TEST_F(SmallFont, TextsOutsideTheTargetAreClipped)
{
    font.DrawText(target, "abc\nabc", -5, -4, 1.0f, 1.0f);
    font.DrawText(target, "abcdefghijklmnop", 40, 20, 3.0f, 3.0f);
    font.DrawText(target, "z", 2147483000, 2147483000, 1.0f, 1.0f);
    EXPECT_EQ(At(target, 0, 1), CellColour(2));  // second line: b from x = -2, c from x = 1
    EXPECT_EQ(At(target, 1, 1), CellColour(3));
    EXPECT_EQ(At(target, 0, 0), 0u);
    EXPECT_EQ(At(target, 47, 23), CellColour(1));
}

}  // namespace
