// BitmapFont: texts drawn by keyed blits of glyph images cut once from a glyph-sheet picture.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/Image.h"

// How glyphs are drawn when the text is scaled.
enum class GlyphScaling : int32_t {
    Nearest = 0,
    Smooth = 1,  // bilinear scaling
};

class BitmapFont {
public:
    static constexpr int32_t kGlyphCount = 91;  // glyph 0 is blank, 1 ... 90 come from the sheet
    static constexpr int32_t kTabCells = 3;

    // Cuts the sheet into glyph images; the sheet is only read here and may be released afterwards.
    BitmapFont(const Image& sheet, int32_t cellWidth, int32_t cellHeight, int32_t gapX, int32_t gapY, int32_t spacingX,
               int32_t spacingY, uint32_t keyColour, GlyphScaling scaling);

    // Draws a zero-terminated text with its top-left corner at (x, y); nothing unless both scales are > 0.
    void DrawText(Image& destination, const char* text, int32_t x, int32_t y, float scaleX, float scaleY);
    // Prepares textLength, the pen and the sizes at the stored scales.
    void Measure(const char* text);
    // Stores the glyph number of a character into glyphIndex.
    void GlyphIndex(uint8_t character) { glyphIndex = GlyphNumber(character); }

    // Glyph number of a character: 0 (blank) for every byte that has no glyph.
    static int32_t GlyphNumber(uint8_t character);

    // False when the glyph array could not be made; such a font draws nothing.
    bool IsUsable() const { return glyphs != nullptr; }

    std::unique_ptr<Image[]> glyphs;  // kGlyphCount images of cellWidth x cellHeight
    uint32_t keyColour = 0;           // fill of blank glyph areas and key of the blits
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t gapY = 0;
    int32_t gapX = 0;
    int32_t tabWidth = kTabCells;  // characters per tab
    int32_t spacingX = 0;          // added to the cell width per character (may be negative)
    int32_t spacingY = 0;          // added to the cell height per line (may be negative)
    uint32_t textLength = 0;
    int32_t advanceX = 0;  // pen step per character at the current scales
    int32_t advanceY = 0;  // pen step per line at the current scales
    int32_t penX = 0;
    int32_t penY = 0;
    int32_t glyphIndex = 0;
    int32_t glyphWidth = 0;  // glyph footprint at the current scales
    int32_t glyphHeight = 0;
    int32_t smooth = 0;  // non-zero: glyphs are drawn with bilinear scaling
    char errorText[256] = {};
};
