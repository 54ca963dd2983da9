// TextSetter: FreeType faces, measuring, drawing and wrapping of text lines.
#include "TextSetter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

// Opens the fonts once and turns UTF-8 lines into coverage maps. The constructor loads one
// FreeType face per FontFace, and measuring and drawing first set the size on that shared face
// through SizedFace. A face therefore holds changing state even in const methods, and two threads
// must not use the setter at once. SetBlock and SetBlockIn create a map, and SetLinesAt places the
// lines in it using the same heights that BlockHeight adds up. If a font cannot be opened, Error()
// says which, and text in an unopened face measures 0 and draws nothing.
const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// Each face's file and the Debian package that installs it (scripts/install-deps installs both).
struct FontFile {
    const char* file;
    const char* package;
};
// Indexed by FontFace, so the rows must stay in the order of the enum, and a new face needs its
// row here.
const FontFile kFontFiles[int(FontFace::Count)] = {
    {"DejaVuSans.ttf", "fonts-dejavu-core"},
    {"DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"DejaVuSansCondensed-Bold.ttf", "fonts-dejavu-extra"},
    {"DejaVuSans-ExtraLight.ttf", "fonts-dejavu-extra"},
    {"DejaVuSerif.ttf", "fonts-dejavu-core"},
    {"DejaVuSerif-Bold.ttf", "fonts-dejavu-core"},
    {"DejaVuSerif-Italic.ttf", "fonts-dejavu-extra"},
    {"DejaVuSansMono-Bold.ttf", "fonts-dejavu-core"},
};

// Decodes one UTF-8 character at text[i] and moves i past it; malformed bytes read as themselves.
uint32_t NextCodePoint(const std::string& text, size_t& i)
{
    // The cast to unsigned matters where char is signed: bytes from 0x80 up would otherwise
    // compare as negative. The caller must make sure that i is inside the text.
    const uint8_t c = uint8_t(text[i++]);
    // The lead byte tells how many bytes follow. For 0xC3 0xA9 one follows: 0x03 is kept from the
    // lead, and (0x03 << 6) | 0x29 gives 0xE9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t code = extra == 3 ? (c & 0x07u) : extra == 2 ? (c & 0x0Fu) : extra == 1 ? (c & 0x1Fu) : c;
    // Stops at the end of the text or at a byte that is no continuation, which is left for the
    // next call.
    while (extra-- > 0 && i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80)
        code = (code << 6) | (uint8_t(text[i++]) & 0x3Fu);
    return code;
}

}  // namespace

TextSetter& TextSetter::Shared()
{
    static TextSetter setter;
    return setter;
}

TextSetter::TextSetter()
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "FreeType could not start";
        return;
    }
    // Stored before any face is opened, so the destructor also releases the library after an early
    // return below.
    library = lib;
    for (int i = 0; i < int(FontFace::Count); ++i) {
        FT_Face face = nullptr;
        const std::string path = std::string(kFontFolder) + kFontFiles[i].file;
        // The first failure ends the loading: later faces stay null and the message names this one
        // file.
        if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
            error = "cannot open the font " + path + " (package " + kFontFiles[i].package + ")";
            return;
        }
        faces[i] = face;
    }
}

TextSetter::~TextSetter()
{
    // Faces go before the library, because FT_Done_FreeType also destroys the faces that belong to
    // it.
    for (void* face : faces)
        if (face) FT_Done_Face(static_cast<FT_Face>(face));
    if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

void* TextSetter::SizedFace(FontFace face, int pixelSize, int pixelWidth) const
{
    FT_Face f = static_cast<FT_Face>(faces[int(face)]);
    // A width of 0 makes FreeType use the height for both. The size stays on the face until the
    // next call, so each method sets it again before reading metrics or glyphs.
    if (f) FT_Set_Pixel_Sizes(f, FT_UInt(pixelWidth), FT_UInt(pixelSize));
    return f;
}

float TextSetter::Measure(FontFace face, int pixelSize, const std::string& text, float tracking, int pixelWidth) const
{
    FT_Face f = static_cast<FT_Face>(SizedFace(face, pixelSize, pixelWidth));
    if (!f) return 0;
    float pen = 0;
    int count = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = NextCodePoint(text, i);
        // Advances are in 1/64 pixel: 640 means 10 pixels.
        if (FT_Load_Char(f, code, FT_LOAD_DEFAULT) == 0) pen += float(f->glyph->advance.x) / 64.0f;
        ++count;
    }
    // Tracking counts only between characters: five letters at 14 add 56. The max keeps an empty
    // text at 0.
    return pen + tracking * float(std::max(0, count - 1));
}

int TextSetter::Ascent(FontFace face, int pixelSize) const
{
    FT_Face f = static_cast<FT_Face>(SizedFace(face, pixelSize));
    return f ? int(std::ceil(float(f->size->metrics.ascender) / 64.0f)) : pixelSize;
}

int TextSetter::LineHeight(FontFace face, int pixelSize) const
{
    FT_Face f = static_cast<FT_Face>(SizedFace(face, pixelSize));
    return f ? int(std::ceil(float(f->size->metrics.height) / 64.0f)) : pixelSize;
}

void TextSetter::Draw(Coverage& cover, FontFace face, int pixelSize, float x, int baseline, const std::string& text,
                      float tracking, int pixelWidth) const
{
    FT_Face f = static_cast<FT_Face>(SizedFace(face, pixelSize, pixelWidth));
    if (!f) return;
    float pen = x;
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = NextCodePoint(text, i);
        if (FT_Load_Char(f, code, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = f->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // The pen keeps its fraction and only the glyph's position is rounded, so rounding errors
        // do not add up along the line.
        const int left = int(std::lround(pen)) + g->bitmap_left;
        const int top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int cx = left + int(col), cy = top + int(row);
                // Pixels outside the map are dropped, so text that is too wide or too tall is cut
                // off.
                if (cx < 0 || cy < 0 || cx >= cover.width || cy >= cover.height) continue;
                float& v = cover.Ref(cx, cy);
                // Touching glyphs add up, capped at full coverage. Rows are pitch bytes apart,
                // which can be more than the glyph's width.
                v = std::min(1.0f, v + float(bm.buffer[row * unsigned(bm.pitch) + col]) / 255.0f);
            }
        pen += float(g->advance.x) / 64.0f + tracking;
    }
}

std::vector<std::string> TextSetter::Wrap(FontFace face, int pixelSize, const std::string& text, float maxWidth) const
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= gives an empty text, or one ending in a newline, its last blank line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t pos = 0;
        bool any = false;
        while (pos < paragraph.size()) {
            size_t next = paragraph.find(' ', pos);
            if (next == std::string::npos) next = paragraph.size();
            const std::string word = paragraph.substr(pos, next - pos);
            pos = next + 1;
            if (word.empty()) continue;
            const std::string candidate = line.empty() ? word : line + " " + word;
            // A word wider than maxWidth is not split but gets a line of its own. Widths are
            // measured without tracking, so lines set with tracking come out wider than measured
            // here.
            if (!line.empty() && Measure(face, pixelSize, candidate) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
        }
        // An empty paragraph keeps its blank line, while one made only of spaces gives no line.
        if (any || paragraph.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

int BlockHeight(const std::vector<TextLine>& lines)
{
    const TextSetter& setter = TextSetter::Shared();
    int height = 0;
    for (const TextLine& line : lines) height += line.gapAbove + setter.LineHeight(line.face, line.size);
    return height;
}

// The order of gap, baseline and line height matches the sum in BlockHeight, so the last line box
// ends exactly at top + BlockHeight(lines).
static void SetLinesAt(Coverage& cover, const std::vector<TextLine>& lines, Align align, int top)
{
    const TextSetter& setter = TextSetter::Shared();
    int y = top;
    for (const TextLine& line : lines) {
        y += line.gapAbove;
        const float w = setter.Measure(line.face, line.size, line.text, line.tracking);
        float x = 0;
        if (align == Align::Centre)
            x = std::floor((float(cover.width) - w) * 0.5f);
        else if (align == Align::Right)
            x = float(cover.width) - w - 2.0f;
        else
            x = 2.0f;
        setter.Draw(cover, line.face, line.size, x, y + setter.Ascent(line.face, line.size), line.text, line.tracking);
        y += setter.LineHeight(line.face, line.size);
    }
}

Coverage SetBlock(const std::vector<TextLine>& lines, int width, Align align, int marginTop, int marginBottom)
{
    Coverage cover(width, BlockHeight(lines) + marginTop + marginBottom);
    SetLinesAt(cover, lines, align, marginTop);
    return cover;
}

Coverage SetBlockIn(const std::vector<TextLine>& lines, int width, int height, Align align)
{
    Coverage cover(width, height);
    // Integer halves round towards zero: a block of 121 in 200 rows starts at row 39. A block
    // taller than the map starts above it and loses rows at both ends.
    SetLinesAt(cover, lines, align, (height - BlockHeight(lines)) / 2);
    return cover;
}
