// TextPictures: the captions, scrolling texts, title and tutti pieces, credit pages and the title name.
#include "Generators.h"
#include "Ink.h"
#include "TextSetter.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Draws the text pictures, mostly along one path: lines of text become a Coverage map through
// SetBlock or SetBlockIn, the map is inked on a Canvas over a halo, and the canvas is written to
// the caller's Image. SetBlock lets the height follow the text, while SetBlockIn keeps a fixed
// frame. InkBlock is the shared last step; the end text, the border, the tutti pieces and the
// title name paint their own canvas because they need other colours or gradient rows. A number or
// index argument picks one picture of a set.
const Rgb kIvory = MakeRgb(0xF4EAD8);
const Rgb kRose = MakeRgb(0xF0A8C0);
const Rgb kGold = MakeRgb(0xF6D27A);
const Rgb kAmber = MakeRgb(0xE89A50);
const Rgb kSky = MakeRgb(0xA8D8FF);
const Rgb kMint = MakeRgb(0xB0F0D0);

// A text block on black, inked with a vertical gradient over its own rows, in a dim halo.
void InkBlock(Image& image, const Coverage& cover, Rgb top, Rgb bottom)
{
    // The canvas has exactly the map's size, so halo and ink both go at 0, 0 and the margins of
    // the map are the only room the halo has.
    Canvas canvas(cover.width, cover.height);
    PaintHalo(canvas, cover, 0, 0, HaloFor(bottom));
    // Starting with first at the bottom and last at the top lets the first inked pixel set both.
    int first = cover.height, last = 0;
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x)
            if (cover.At(x, y) > 0) {
                // Only inked rows count, so empty margins do not use up part of the gradient: with
                // ink in rows 8 to 41 of a 50-row map, the colours run from 8 to 41.
                first = std::min(first, y);
                last = std::max(last, y);
            }
    // The ink goes on after the halo so that the letters lie over it. The end row is at least
    // first + 1, which gives the gradient a height even for a single inked row or an empty map.
    PaintInk(canvas, cover, 0, 0, VerticalInk{top, bottom, float(first), float(std::max(last, first + 1))});
    canvas.ToImage(image);
}

// Lines of one face and size, each separated by gap pixels; an empty text is a blank line.
std::vector<TextLine> Lines(const std::vector<std::string>& texts, FontFace face, int size, int gap = 0)
{
    std::vector<TextLine> lines;
    // The first line gets no gap, so a caller that appends these lines below a heading sets
    // lines[1].gapAbove itself. A blank line still takes a full line height in the layout.
    for (const std::string& text : texts) lines.push_back({text, face, size, lines.empty() ? 0 : gap, 0});
    return lines;
}

void Append(std::vector<TextLine>& to, const std::vector<TextLine>& more)
{
    // The two vectors must be different objects, since a vector cannot insert a range of its own
    // elements.
    to.insert(to.end(), more.begin(), more.end());
}

// A long text for a scroll: a heading, then the body wrapped to the width, centred.
Coverage ScrollBlock(const std::string& heading, const std::string& body, int width, FontFace bodyFace, int bodySize)
{
    // The heading is not wrapped, so it has to fit the width by itself. The body wraps 24 pixels
    // short of the width, which leaves at least 12 on each side once centred: a 300-pixel block
    // wraps at 276.
    std::vector<TextLine> lines;
    lines.push_back({heading, FontFace::SerifBold, 26, 0, 3.0f});
    const std::vector<std::string> wrapped = TextSetter::Shared().Wrap(bodyFace, bodySize, body, float(width - 24));
    Append(lines, Lines(wrapped, bodyFace, bodySize, 2));
    // Replaces the zero gap that Lines gave the first body line with the space below the heading.
    // Index 1 exists only if Wrap returned a line, so the body needs at least one word.
    lines[1].gapAbove = 14;
    return SetBlock(lines, width, Align::Centre, 8, 8);
}

// Adjacent literals join into one string, so the space that ends a piece is what keeps two words
// apart. "\n\n" comes out of Wrap as a blank line between paragraphs.
const char* const kOpeningText = "a veil of light\n\n"
                                 "What you are about to see is drawn one pixel at a time, by the processor alone: "
                                 "no graphics card, no shader, only numbers turned into light.\n\n"
                                 "Three hundred and sixty-six seconds of flowers, feathers, fruit and stone, "
                                 "a city at night, a glass of red, and the long shadow of war.\n\n"
                                 "Every picture, every scene and every note was made by our own tools, "
                                 "from shapes, noise and a little patience.\n\n"
                                 "Sit back, turn the sound up, and let the veil lift.";

const char* const kFalconText =
    "A falcon does not fight the air. It leans on it, reads it, folds and opens, "
    "and the sky carries it.\n\n"
    "Wings of triangles, feathers of light, a shadow that crosses the frame sixty times a second.";

const char* const kCityText = "Towers of flat colour, streets without names, a camera that never lands.\n\n"
                              "Every window is a handful of triangles; every light, a number.";

}  // namespace

void DrawFirstDemo(Image& image)
{
    std::vector<TextLine> lines = {{"Velum presents", FontFace::SerifItalic, 15, 0, 0},
                                   {"its first demo", FontFace::SerifBold, 19, 0, 2.0f}};
    InkBlock(image, SetBlockIn(lines, 320, 50, Align::Centre), kGold, kAmber);
}

void DrawEndText(Image& image)
{
    // Painted from back to front: gradient, folds, vignette, glow and then the letters.
    Canvas canvas(320, 240);
    canvas.VerticalGradient(MakeRgb(0x0A0C1C), MakeRgb(0x1C1030));
    // Soft folds of a veil behind the words.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // The outer sine makes bands about 140 pixels apart (2 pi / 0.045), and the inner one
            // bends them along y. Halving and adding 0.5 keeps fold between 0 and 1.
            const float fold = 0.5f + 0.5f * std::sin(x * 0.045f + 1.7f * std::sin(y * 0.013f + x * 0.004f));
            // The folds have a fifth of their strength at the top and grow to nearly full strength
            // at the bottom row.
            const float fade = SmoothStep(0.0f, 240.0f, float(y)) * 0.8f + 0.2f;
            canvas.At(x, y) = canvas.At(x, y) + MakeRgb(0x281E3C) * (fold * fade * 0.7f);
        }
    // Done before the text, so the darkened edges do not dim the words.
    canvas.Vignette(0.7f);
    std::vector<TextLine> lines = {{"VELUM", FontFace::SerifBold, 40, 0, 8.0f},
                                   {"thank you for watching", FontFace::SerifItalic, 16, 10, 0},
                                   {"pictures, scenes, music and code", FontFace::Sans, 11, 22, 0},
                                   {"made by Velum with free software", FontFace::Sans, 11, 2, 0},
                                   {"drawn by the processor alone", FontFace::Sans, 11, 2, 0}};
    Coverage text = SetBlockIn(lines, 320, 240, Align::Centre);
    // The blur works on a copy because the sharp map is still needed for the letters painted over
    // the glow.
    Coverage glow = text;
    glow.Blur(4, 3);
    canvas.Paint(glow, 0, 0, MakeRgb(0x9060D0), 0.9f);
    // The gradient runs over fixed rows 60 to 180 of the 240, not over the inked rows as in
    // InkBlock.
    canvas.PaintWith(text, 0, 0, VerticalInk{kIvory, kRose, 60.0f, 180.0f});
    canvas.ToImage(image);
}

// Cases 1 to 5 have a fixed width and a height that follows the text. Any other number falls to
// the default, which fills a 320 by 200 frame.
void DrawScrollText(Image& image, int number)
{
    switch (number) {
    case 1: {  // the long opening scroll, several hundred rows
        std::vector<TextLine> lines;
        lines.push_back({"VELUM", FontFace::SerifBold, 34, 0, 6.0f});
        // A 280-pixel wrap in a 320-pixel block leaves 20 pixels at each side, the same as the top
        // and bottom margins. Face and size must match those given to Lines below, or the measured
        // breaks no longer fit.
        const std::vector<std::string> wrapped =
            TextSetter::Shared().Wrap(FontFace::SerifItalic, 16, kOpeningText, 280.0f);
        Append(lines, Lines(wrapped, FontFace::SerifItalic, 16, 3));
        // The first wrapped line is the subtitle, so it stays close under the name.
        lines[1].gapAbove = 4;
        InkBlock(image, SetBlock(lines, 320, Align::Centre, 20, 20), kIvory, kRose);
        break;
    }
    case 2: {  // the title over the 3D flower
        std::vector<TextLine> lines = {{"VELUM", FontFace::SerifBold, 48, 0, 8.0f},
                                       {"a veil of light", FontFace::SerifItalic, 18, 2, 1.0f}};
        InkBlock(image, SetBlock(lines, 280, Align::Centre, 6, 8), kIvory, kGold);
        break;
    }
    case 3:  // the falcon's scroll
        InkBlock(image, ScrollBlock("ON THE WIND", kFalconText, 300, FontFace::Serif, 15), kSky, kIvory);
        break;
    case 4: {  // centred over the falcon
        std::vector<TextLine> lines = {{"wings of triangles", FontFace::SerifItalic, 20, 0, 0},
                                       {"feathers of light", FontFace::SerifItalic, 20, 4, 0}};
        InkBlock(image, SetBlock(lines, 240, Align::Centre, 6, 6), kIvory, kSky);
        break;
    }
    case 5:  // the city's scroll
        InkBlock(image, ScrollBlock("NIGHT CITY", kCityText, 260, FontFace::Sans, 14), kMint, kSky);
        break;
    default: {  // 6: full frame, after the drink
        std::vector<TextLine> lines = {{"BLOODY MARY", FontFace::SerifBold, 30, 0, 3.0f},
                                       {"tomato, lemon, pepper, ice", FontFace::SerifItalic, 16, 16, 0},
                                       {"and a stick of celery", FontFace::SerifItalic, 16, 2, 0},
                                       {"drawn, not poured", FontFace::Sans, 13, 18, 1.0f},
                                       {"cheers", FontFace::SerifBold, 22, 18, 2.0f}};
        InkBlock(image, SetBlockIn(lines, 320, 200, Align::Centre), kIvory, MakeRgb(0xF07070));
        break;
    }
    }
}

// The title pieces: a short poem whose words are laid one by one at fixed places on the
// backdrop, framed by a border, then a full-frame stanza and a signature.
void DrawTitlePiece(Image& image, int index)
{
    // Indexed by piece; read by place on the frame: a veil / woven of light / from numbers /
    // and patience, then / drawn / line by line, in colour, / for your eyes.
    static const char* const kWords[10] = {"a veil", "then",         "line by line,", "of light",
                                           "drawn",  "from numbers", "for your eyes", "in colour,",
                                           "woven",  "and patience,"};
    if (index >= 0 && index < 10) {
        // Indexes 1, 4 and 7 ("then", "drawn", "in colour,") are upright; the other seven are
        // italic.
        const FontFace face = (index % 3 == 1) ? FontFace::Serif : FontFace::SerifItalic;
        const std::vector<TextLine> lines = {{kWords[index], face, 15, 0, 0.5f}};
        // Face, size and tracking must equal those of the line above, or the map no longer fits
        // the word. The 14 extra pixels leave 7 on each side for the halo: a width of 52.3 gives a
        // map of 53 + 14 = 67 pixels, with the pen starting at 7.
        const float width = TextSetter::Shared().Measure(face, 15, kWords[index], 0.5f);
        InkBlock(image, SetBlock(lines, int(std::ceil(width)) + 14, Align::Centre, 2, 3), kIvory, kGold);
        return;
    }
    if (index == 10) {  // a double border around the whole frame, poem and name
        Coverage frame(316, 196);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                // Distance to the nearest side, 0 on the outermost pixels. At (4, 100) it is the
                // smallest of 4, 311, 100 and 95, so 4, which lies in the outer line.
                const int edge = std::min(std::min(x, frame.width - 1 - x), std::min(y, frame.height - 1 - y));
                // Two lines of two pixels with three empty ones between them; the three pixels
                // outside the first line leave room for the halo.
                if ((edge >= 3 && edge <= 4) || (edge >= 8 && edge <= 9)) frame.Ref(x, y) = 1.0f;
            }
        Canvas canvas(frame.width, frame.height);
        PaintHalo(canvas, frame, 0, 0, HaloFor(kGold));
        PaintInk(canvas, frame, 0, 0, kGold);
        canvas.ToImage(image);
        return;
    }
    if (index == 11) {  // the signature, right-aligned
        const std::vector<TextLine> lines = {{"a demo by Velum", FontFace::SerifItalic, 20, 0, 1.0f}};
        InkBlock(image, SetBlock(lines, 200, Align::Right, 2, 4), kGold, kAmber);
        return;
    }
    // 12: the full-frame stanza
    const std::vector<TextLine> lines = {{"three hundred", FontFace::SerifItalic, 22, 0, 0},
                                         {"and sixty-six seconds", FontFace::SerifItalic, 22, 2, 0},
                                         {"of light", FontFace::SerifBold, 30, 14, 4.0f},
                                         {"on a veil", FontFace::SerifBold, 30, 2, 4.0f}};
    // Reached by every index outside 0 to 11, negative ones included.
    InkBlock(image, SetBlockIn(lines, 320, 200, Align::Centre), kIvory, kRose);
}

void DrawTuttiPiece(Image& image, int index)
{
    struct Piece {
        const char* text;
        int size;
        Rgb top, bottom;
    };
    static const Piece kPieces[6] = {
        {"TUTTI", 44, MakeRgb(0xFFE080), MakeRgb(0xFF9040)},
        {"FRUTTI", 44, MakeRgb(0xFFB0D0), MakeRgb(0xFF5080)},
        {"fresh", 44, MakeRgb(0xE0FF90), MakeRgb(0x70D060)},
        {"juicy", 44, MakeRgb(0xFFF0A0), MakeRgb(0xFFB040)},
        {"all the fruit", 34, MakeRgb(0xFFFFFF), MakeRgb(0xFFC0E0)},
        {"tutti frutti", 40, MakeRgb(0xFFF0C0), MakeRgb(0xFF7060)},
    };
    // An index outside the table takes the nearest entry: -1 draws "TUTTI".
    const Piece& piece = kPieces[std::clamp(index, 0, 5)];
    const FontFace face = FontFace::SansBold;
    // Index 5 gets the full frame width; the other widths are measured with the same 2-pixel
    // tracking as the line below, plus 8 pixels on each side.
    const int width =
        index == 5 ? 320 : int(std::ceil(TextSetter::Shared().Measure(face, piece.size, piece.text, 2.0f))) + 16;
    const std::vector<TextLine> lines = {{piece.text, face, piece.size, 0, 2.0f}};
    Coverage text = SetBlock(lines, width, Align::Centre, 4, 4);
    // A dark plum outline keeps the letters readable over the colourful fruit.
    Canvas canvas(text.width, text.height);
    PaintHalo(canvas, text, 0, 0, MakeRgb(0x704858));
    // The gradient starts and ends two rows inside the 4-pixel margins, so it depends on the map's
    // height and not on which letters rise or descend.
    PaintInk(canvas, text, 0, 0, VerticalInk{piece.top, piece.bottom, 6.0f, float(text.height - 6)});
    canvas.ToImage(image);
}

void DrawCreditPage(Image& image, CreditPage page)
{
    struct Credit {
        const char* role;
        const char* detail;
        Rgb top, bottom;
    };
    static const Credit kCredits[3] = {
        {"CODE", "a software renderer in C++", MakeRgb(0xB0E8FF), MakeRgb(0x6098FF)},
        {"GRAPHICS", "every picture drawn by our own tools", MakeRgb(0xFFE0A0), MakeRgb(0xFF8060)},
        {"MUSIC", "every note from our own synthesiser", MakeRgb(0xE0B0FF), MakeRgb(0xFF80C0)},
    };
    // The page's value is used directly as the index, so the table must stay in the order of the
    // CreditPage values.
    const Credit& credit = kCredits[int(page)];
    const std::vector<TextLine> lines = {{credit.role, FontFace::SansBold, 38, 0, 6.0f},
                                         {"by", FontFace::SerifItalic, 16, 6, 0},
                                         {"Velum", FontFace::SerifBold, 34, 0, 3.0f},
                                         {credit.detail, FontFace::Sans, 12, 12, 0.5f}};
    Coverage text = SetBlockIn(lines, 320, 200, Align::Centre);
    // A thin rule under the role.
    const int rule = (200 - BlockHeight(lines)) / 2 + TextSetter::Shared().LineHeight(FontFace::SansBold, 38) + 1;
    // The rule is 100 pixels wide with 110 free on each side. Its row repeats the vertical
    // centring of SetBlockIn, so the two must change together: a block height of 120 puts the top
    // at 40, and a role line of 45 puts the rule at 86 and 87, inside the 6-pixel gap above "by".
    for (int x = 110; x < 210; ++x)
        for (int y = rule; y < rule + 2; ++y) text.Ref(x, y) = 1.0f;
    // The rule is already part of the map here, so it shares the halo and gradient of the letters.
    InkBlock(image, text, credit.top, credit.bottom);
}

void DrawTitleName(Image& image)
{
    // The name at the foot of the frame, below the words of the title pieces.
    Coverage text(320, 200);
    const TextSetter& setter = TextSetter::Shared();
    // The tracking must match the Draw call below, or the name sits off centre. A width of 220
    // starts the pen at 50.
    const float width = setter.Measure(FontFace::SerifBold, 36, "VELUM", 14.0f);
    setter.Draw(text, FontFace::SerifBold, 36, std::floor((320.0f - width) * 0.5f), 186, "VELUM", 14.0f);
    Canvas canvas(320, 200);
    PaintHalo(canvas, text, 0, 0, MakeRgb(0x60462C));
    // Metallic lettering: bright top edge, darker band, bright again towards the foot.
    PaintInk(canvas, text, 0, 0, [](int, int y) {
        // t runs from 0 at row 158 to 1 at row 188, around the letters standing on baseline 186;
        // rows beyond either end keep the end colour.
        const float t = Clamp01((float(y) - 158.0f) / 30.0f);
        // One full cosine turn: band is 1 at row 158, 0 at row 173 and 1 again at row 188, so the
        // dark colour falls halfway down.
        const float band = 0.5f + 0.5f * std::cos(t * 6.2831853f);
        return Mix(MakeRgb(0xC89048), MakeRgb(0xFFF4D8), band);
    });
    canvas.ToImage(image);
}
