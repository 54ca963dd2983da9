// TextSetter: sets lines of text in the DejaVu fonts with FreeType, as coverage maps.
#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

enum class FontFace { Sans, SansBold, SansCondensedBold, SansLight, Serif, SerifBold, SerifItalic, MonoBold, Count };

enum class Align { Left, Centre, Right };

class TextSetter {
public:
    // The one setter of the tool; the faces are opened on first use.
    static TextSetter& Shared();

    ~TextSetter();
    TextSetter(const TextSetter&) = delete;
    TextSetter& operator=(const TextSetter&) = delete;

    // Empty when every face could be opened; otherwise what went wrong.
    const std::string& Error() const { return error; }

    // Advance width in pixels of one line (UTF-8), with extra tracking between characters. A
    // pixelWidth other than 0 stretches the glyphs to that width of the em, pixelSize being its height.
    float Measure(FontFace face, int pixelSize, const std::string& text, float tracking = 0, int pixelWidth = 0) const;
    // Pixels from the top of a line box to its baseline, and the height of a line box.
    int Ascent(FontFace face, int pixelSize) const;
    int LineHeight(FontFace face, int pixelSize) const;
    // Adds one line with its pen starting at x on the given baseline; coverage adds up to 1.
    void Draw(Coverage& cover, FontFace face, int pixelSize, float x, int baseline, const std::string& text,
              float tracking = 0, int pixelWidth = 0) const;
    // Breaks a text into lines no wider than maxWidth; blank lines ("\n\n") are kept.
    std::vector<std::string> Wrap(FontFace face, int pixelSize, const std::string& text, float maxWidth) const;

private:
    TextSetter();
    void* SizedFace(FontFace face, int pixelSize, int pixelWidth = 0) const;

    void* library = nullptr;
    void* faces[int(FontFace::Count)] = {};
    std::string error;
};

// One line of a text block: its words, face, size and the space kept above it.
struct TextLine {
    std::string text;
    FontFace face = FontFace::Sans;
    int size = 16;
    int gapAbove = 0;
    float tracking = 0;
};

// Lays lines out top to bottom in a coverage map of the given width (height = what the lines need
// plus the margins), each line aligned as asked.
Coverage SetBlock(const std::vector<TextLine>& lines, int width, Align align, int marginTop, int marginBottom);
// Lays lines out centred vertically in a map of the given size.
Coverage SetBlockIn(const std::vector<TextLine>& lines, int width, int height, Align align);
// Height a block of lines needs.
int BlockHeight(const std::vector<TextLine>& lines);
