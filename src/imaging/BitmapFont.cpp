// BitmapFont: glyph cutting, the character table, measuring and drawing texts.
#include "imaging/BitmapFont.h"

#include <array>
#include <cstring>
#include <new>

namespace {

// The sheet's cells in reading order from glyph 1; '\0' marks the one cell no character maps to.
constexpr char kSheetOrder[] = "abcdefghijklmnopqrstuvwxyz"
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "1234567890"
                               "()&\xE9\"'-\xE8_\xE7\xE0+*/\xEA?!.,;:<>^"
                               "\0$=#";

constexpr std::array<uint8_t, 256> MakeGlyphTable()
{
    std::array<uint8_t, 256> table{};
    for (int32_t n = 1; n < BitmapFont::kGlyphCount; ++n) {
        const auto c = static_cast<uint8_t>(kSheetOrder[n - 1]);
        if (c != 0) table[c] = static_cast<uint8_t>(n);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kGlyphTable = MakeGlyphTable();
static_assert(sizeof(kSheetOrder) == BitmapFont::kGlyphCount, "90 cells and the terminator");
static_assert(kGlyphTable['#'] == 90 && kGlyphTable['$'] == 88 && kGlyphTable['^'] == 86, "sheet order");

// A size in floating point from the integer taken as unsigned, truncated toward zero and kept as the
// low 32 bits of the whole number (a negative sum such as a cell narrower than its spacing stays negative).
int32_t ScaledStep(int32_t value, float scale)
{
    const double product = static_cast<double>(static_cast<uint32_t>(value)) * static_cast<double>(scale);
    if (!(product < 9.0e18))  // NaN or beyond any 64-bit whole number
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product))));
}

int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace

int32_t BitmapFont::GlyphNumber(uint8_t character)
{
    return kGlyphTable[character];
}

BitmapFont::BitmapFont(const Image& sheet, int32_t cellWidth_, int32_t cellHeight_, int32_t gapX_, int32_t gapY_,
                       int32_t spacingX_, int32_t spacingY_, uint32_t keyColour_, GlyphScaling scaling)
{
    glyphs.reset(new (std::nothrow) Image[kGlyphCount]);
    if (!glyphs) {
        std::strcpy(errorText, "Not enought memory to make the font");
        return;
    }
    scaleX = scaleY = 1.0f;
    cellWidth = cellWidth_;
    cellHeight = cellHeight_;
    gapX = gapX_;
    gapY = gapY_;
    spacingX = spacingX_;
    spacingY = spacingY_;
    keyColour = keyColour_;
    smooth = static_cast<int32_t>(scaling);
    tabWidth = kTabCells;

    for (int32_t n = 0; n < kGlyphCount; ++n) {
        glyphs[n].Resize(cellWidth, cellHeight);
        glyphs[n].Clear(keyColour);
    }

    // Cell n is copied with the sheet placed at (-left, -top). The loops also end once every glyph is
    // cut, so a cell step of zero or less cannot keep them running.
    const int64_t stepX = static_cast<int64_t>(cellWidth) + gapX;
    const int64_t stepY = static_cast<int64_t>(cellHeight) + gapY;
    int32_t n = 1;
    for (int64_t top = 0; top < sheet.height && n < kGlyphCount; top += stepY) {
        for (int64_t left = 0; left < sheet.width && n < kGlyphCount; left += stepX) {
            glyphs[n].Copy(sheet, static_cast<int32_t>(-left), static_cast<int32_t>(-top));
            ++n;
        }
    }
}

void BitmapFont::Measure(const char* text)
{
    textLength = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    penX = 0;
    penY = 0;
    advanceX = ScaledStep(WrapAdd(cellWidth, spacingX), scaleX);
    advanceY = ScaledStep(WrapAdd(cellHeight, spacingY), scaleY);
    glyphWidth = ScaledStep(cellWidth, scaleX);
    glyphHeight = ScaledStep(cellHeight, scaleY);
}

void BitmapFont::DrawText(Image& destination, const char* text, int32_t x, int32_t y, float scaleX_, float scaleY_)
{
    if (!(scaleX_ > 0.0f && scaleY_ > 0.0f) || !glyphs || !text) return;
    scaleX = scaleX_;
    scaleY = scaleY_;
    Measure(text);
    for (uint32_t i = 0; i < textLength; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == '\t') {  // unscaled cells, whatever the scale
            penX = WrapAdd(penX, WrapMul(tabWidth, cellWidth));
            continue;
        }
        if (c == '\n') {
            penX = 0;
            penY = WrapAdd(penY, advanceY);
            continue;
        }
        GlyphIndex(c);
        const Image& glyph = glyphs[glyphIndex];
        // Glyph 0 is all key colour and would leave every pixel out.
        if (glyphIndex != 0 && glyph.IsUsable()) {
            const int32_t gx = WrapAdd(x, penX);
            const int32_t gy = WrapAdd(y, penY);
            if (smooth)
                destination.BlitKeyedScaledSmooth(glyph, glyphWidth, glyphHeight, gx, gy, keyColour);
            else
                destination.BlitKeyedScaled(glyph, glyphWidth, glyphHeight, gx, gy, keyColour);
        }
        penX = WrapAdd(penX, advanceX);
    }
}
