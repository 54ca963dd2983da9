// The glyph sheet: each 32 x 32 cell holds its character, in the font's order, within the 25-pixel step.
#include "ContentFixtures.h"
#include "Generators.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct InkBox {
    int count = 0, left = 32, top = 32, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
};

InkBox CellInk(const Image& sheet, int n)  // n = 1 … 256, in reading order
{
    InkBox box;
    const int x0 = ((n - 1) % 16) * 32, y0 = ((n - 1) / 16) * 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (MinChannel(sheet.pixels[size_t(y0 + y) * 512 + x0 + x]) > 0x14) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

const char* const kSheet = "data\\gfx\\fontes\\fnt2.jpg";

TEST(GlyphSheet, CellsOneToNinetyHoldGlyphsAndTheRestIsEmpty)
{
    const Image& sheet = Drawn(kSheet);
    ASSERT_EQ(sheet.width, 512);
    ASSERT_EQ(sheet.height, 512);
    for (int n = 1; n <= 256; ++n) {
        const InkBox box = CellInk(sheet, n);
        if (n == 87 || n > 90) {
            EXPECT_EQ(box.count, 0) << "cell " << n << " should be empty";
            continue;
        }
        EXPECT_GT(box.count, 6) << "cell " << n << " is empty";
        // The font steps 25 pixels per character: the ink keeps to the step, with a pixel of slack.
        EXPECT_LE(box.right, 26) << "cell " << n;
    }
}

// Shapes that only the right character has, checked at the cell the font takes it from.
TEST(GlyphSheet, CharactersSitInTheirCells)
{
    const Image& sheet = Drawn(kSheet);
    const InkBox a = CellInk(sheet, 1), g = CellInk(sheet, 7), m = CellInk(sheet, 13), bang = CellInk(sheet, 79);
    const InkBox capitalA = CellInk(sheet, 27), one = CellInk(sheet, 53);
    const InkBox dash = CellInk(sheet, 69), underscore = CellInk(sheet, 71), dot = CellInk(sheet, 80);
    const InkBox caret = CellInk(sheet, 86), hash = CellInk(sheet, 90);
    EXPECT_LE(capitalA.top + 4, a.top);      // capitals stand taller than small letters
    EXPECT_GT(g.bottom, a.bottom + 3);       // g descends
    EXPECT_LT(bang.Width() * 2, m.Width());  // ! is narrow, m wide
    EXPECT_GT(dot.top, 16);                  // the full stop sits low …
    EXPECT_LT(caret.bottom, 16);             // … the caret high
    EXPECT_GT(underscore.top, dash.bottom);  // the underscore below the dash
    EXPECT_LT(dash.bottom - dash.top, 6);    // the dash is a flat bar
    EXPECT_GT(hash.count, dot.count * 3);
    EXPECT_LT(one.Width(), m.Width());
}

TEST(GlyphSheet, CharacterTableFollowsTheFontOrder)
{
    const char* chars = GlyphSheetCharacters();
    const struct {
        int n;
        char c;
    } cells[] = {{1, 'a'},     {26, 'z'},    {27, 'A'}, {52, 'Z'},  {53, '1'},    {61, '9'},    {62, '0'},
                 {63, '('},    {66, '\xE9'}, {67, '"'}, {68, '\''}, {70, '\xE8'}, {72, '\xE7'}, {73, '\xE0'},
                 {77, '\xEA'}, {78, '?'},    {83, ':'}, {86, '^'},  {87, '\0'},   {88, '$'},    {90, '#'}};
    for (const auto& cell : cells) EXPECT_EQ(chars[cell.n - 1], cell.c) << "cell " << cell.n;
}

}  // namespace
