// GlyphSheet: the bitmap font's 512 x 512 sheet, one 32 x 32 cell per character in the font's order.
#include "Generators.h"
#include "Ink.h"
#include "TextSetter.h"

#include "imaging/Image.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kCell = 32, kPerRow = 16, kSheet = 512;
constexpr int kAdvance = 25;  // the font steps 32 - 7 pixels per character
constexpr int kBaseline = 24;
constexpr int kSize = 27;       // em height in pixels …
constexpr int kWidthSize = 38;  // … and width: the monospaced letters stretched to fill the step

// Cells 1 … 90 in reading order; cell 87 has no character.
const char kCharacters[91] = "abcdefghijklmnopqrstuvwxyz"
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                             "1234567890"
                             "()&\xE9"
                             "\"'-\xE8"
                             "_\xE7\xE0+"
                             "*/\xEA?"
                             "!.,;:"
                             "<>^"
                             "\0"
                             "$=#";

std::string Utf8(uint8_t latin1)
{
    std::string s;
    if (latin1 < 0x80) {
        s += char(latin1);
    } else {
        s += char(0xC0 | (latin1 >> 6));
        s += char(0x80 | (latin1 & 0x3F));
    }
    return s;
}

}  // namespace

const char* GlyphSheetCharacters()
{
    return kCharacters;
}

void DrawGlyphSheet(Image& image)
{
    const TextSetter& setter = TextSetter::Shared();
    const FontFace face = FontFace::MonoBold;
    Canvas canvas(kSheet, kSheet);
    for (int n = 1; n <= 90; ++n) {
        const uint8_t ch = uint8_t(kCharacters[n - 1]);
        if (ch == 0) continue;
        const std::string text = Utf8(ch);
        const int left = ((n - 1) % kPerRow) * kCell, top = ((n - 1) / kPerRow) * kCell;
        Coverage glyph(kCell, kCell);
        const float width = setter.Measure(face, kSize, text, 0, kWidthSize);
        setter.Draw(glyph, face, kSize, std::floor((kAdvance - width) * 0.5f) + 1.0f, kBaseline, text, 0, kWidthSize);
        Coverage outline = glyph;
        outline.Dilate(1);
        // The outline stays above the sheet's cleaning range even after the horizontal soften.
        PaintOutline(canvas, outline, left, top, MakeRgb(0x8A3C34));
        PaintInk(canvas, glyph, left, top, [top](int, int y) {
            const float t = Clamp01((float(y - top) - 4.0f) / 24.0f);
            return t < 0.5f ? Mix(MakeRgb(0xFFFCE8), MakeRgb(0xFFD860), t * 2.0f)
                            : Mix(MakeRgb(0xFFD860), MakeRgb(0xFF8838), (t - 0.5f) * 2.0f);
        });
    }
    canvas.ToImage(image);
}
