// velum-setupart: draws the setup window's pictures (background, state pictures, icon, pointer) as BMP files.
//   velum-setupart OUTDIR  ->  OUTDIR/setup_<number>.bmp for 128, 130 ... 142 and 145, and the desktop's icon
//                              OUTDIR/icon_<size>.png for 32, 48, 64, 128 and 256
#include "BmpFile.h"
#include "Canvas.h"
#include "TextSetter.h"
#include "ToolOptions.h"

#include "imaging/Image.h"
#include "storage/ReplaceFile.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace {

// Draws each picture in floating-point colour on a Canvas and saves it under its number, or for
// the desktop icon under its size. Shapes and text are first made as Coverage masks through which
// a colour is painted, so later paints lie over earlier ones. main draws the background once, and
// labels, switches and buttons start as crops of it, so each carries the background of its own
// position. These come in pairs, unlit and lit, under neighbouring numbers.
constexpr int W = 512, H = 300;
const Rgb gold = MakeRgb(0xD8B878), paleGold = MakeRgb(0xF4E2B0), dimGold = MakeRgb(0x6E5E3E);
const Rgb ink = MakeRgb(0x0C0E16), plum = MakeRgb(0x22182A), slate = MakeRgb(0x141A26);
const uint32_t keyColour = 0xFF00FF;
constexpr uint32_t kBackgroundGrainSeed = 7;  // the background's mottling

// Signed distance from a pixel centre to a rounded rectangle (negative inside).
float RoundBoxDistance(float x, float y, float left, float top, float right, float bottom, float radius)
{
    // Measures the distance to a box shrunk by the radius and takes the radius off again, which
    // rounds the corners. For a box from 0 to 10 with radius 2, hx is 3: at (10, 5) qx is 2 and
    // the result 2 + 0 - 2 = 0, on the edge; at the centre it is 0 - 3 - 2 = -5.
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    const float inside = std::fmin(std::fmax(qx, qy), 0.0f);
    return std::sqrt(ox * ox + oy * oy) + inside - radius;
}

// Coverage of a line of width `lineWidth` along a rounded rectangle's edge, or of its inside (lineWidth 0).
Coverage RoundBox(int w, int h, float left, float top, float right, float bottom, float radius, float lineWidth)
{
    Coverage c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = RoundBoxDistance(x + 0.5f, y + 0.5f, left, top, right, bottom, radius);
            c.Ref(x, y) = lineWidth > 0 ? Clamp01(lineWidth / 2 + 0.5f - std::fabs(d)) : Clamp01(0.5f - d);
        }
    return c;
}

// Centres the text on centreX: a measured width of 100 with centreX 240 starts at 190. Measure and
// Draw must get the same tracking, or the text would sit off centre.
Coverage Text(int w, int h, FontFace face, int size, const std::string& text, float tracking, float centreX,
              int baseline)
{
    Coverage c(w, h);
    const TextSetter& setter = TextSetter::Shared();
    setter.Draw(c, face, size, centreX - setter.Measure(face, size, text, tracking) / 2, baseline, text, tracking);
    return c;
}

// Paints text with a soft glow under it.
void GlowText(Canvas& canvas, const Coverage& text, Rgb colour, Rgb glow, float glowStrength)
{
    if (glowStrength > 0) {
        // The halo is a copy, so widening and blurring it leaves the text mask sharp.
        Coverage halo = text;
        halo.Dilate(1);
        halo.Blur(3, 2);
        canvas.Paint(halo, 0, 0, glow, glowStrength);
    }
    canvas.Paint(text, 0, 0, colour);
}

// Does not check the rectangle, so x + w and y + h must stay within from; the calls from main
// reach at most 402 and 276.
Canvas Crop(const Canvas& from, int x, int y, int w, int h)
{
    Canvas c(w, h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) c.At(col, row) = from.At(x + col, y + row);
    return c;
}

bool Save(const Canvas& canvas, const std::string& folder, int number)
{
    Image image(canvas.width, canvas.height);
    canvas.ToImage(image);
    std::vector<uint32_t> rgb(image.pixels.get(), image.pixels.get() + size_t(canvas.width) * canvas.height);
    for (uint32_t& p : rgb) p &= 0xFFFFFF;
    const std::vector<uint8_t> bytes = EncodeBmp24(rgb.data(), canvas.width, canvas.height);
    const std::string path = folder + "/setup_" + std::to_string(number) + ".bmp";
    std::string error;
    if (!WriteBytesReplacing(path, bytes, error)) {
        std::fprintf(stderr, "velum-setupart: %s\n", error.c_str());
        return false;
    }
    return true;
}

Canvas Background()
{
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float t = y / float(H), n = FractalNoise(x / 48.0f, y / 48.0f, 4, kBackgroundGrainSeed);
            // x / W - 0.45 is 0 near x = 230, so the ink weight is lowest there, 0.35; it grows to
            // 0.485 at the left edge and about 0.51 at the right.
            Rgb base = Mix(Mix(slate, plum, t), ink, 0.35f + 0.3f * std::fabs(x / float(W) - 0.45f));
            c.At(x, y) = base * (0.82f + 0.36f * n);
        }
    // Faint diagonal lines behind everything.
    Coverage lines(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) lines.Ref(x, y) = ((x + y) % 9 == 0) ? 0.05f : 0.0f;
    c.Paint(lines, 0, 0, gold);
    // A double border along the window's rounded outline.
    c.Paint(RoundBox(W, H, 3, 25, 477, 274, 22, 1.4f), 0, 0, gold, 0.85f);
    // Lies 5 pixels inside the outer border on each side. Both are centred on x = (3 + 477) / 2 =
    // 240, not on W / 2 = 256, and the title, rule, subtitle and corner ornaments are laid out
    // around 240 as well.
    c.Paint(RoundBox(W, H, 8, 30, 472, 269, 18, 0.8f), 0, 0, dimGold, 0.9f);
    // Title and a rule under it.
    Coverage title = Text(W, H, FontFace::Serif, 34, "VELUM", 9, 240, 74);
    GlowText(c, title, paleGold, gold, 0.35f);
    Coverage rule(W, H);
    FillStroke(rule, {150, 81}, {330, 81}, 1.0f);
    c.Paint(rule, 0, 0, dimGold);
    c.Paint(Text(W, H, FontFace::SansLight, 11, "S E T U P", 1, 240, 99 - 6), 0, 0, dimGold);
    // Small corner ornaments.
    for (Point p : {Point{40, 55}, Point{440, 55}, Point{40, 245}, Point{440, 245}}) {
        Coverage d(W, H);
        FillDisc(d, p.x, p.y, 2.2f);
        c.Paint(d, 0, 0, gold, 0.8f);
    }
    return c;
}

// A label: its text, brighter with a glow when highlighted.
Canvas Label(const Canvas& background, int x, int y, int w, int h, const std::string& text, bool lit)
{
    Canvas c = Crop(background, x, y, w, h);
    Coverage t = Text(w, h, FontFace::SansCondensedBold, 15, text, 2.5f, w / 2.0f, h / 2 + 6);
    GlowText(c, t, lit ? paleGold : MakeRgb(0xA89A80), gold, lit ? 0.6f : 0.0f);
    return c;
}

// A switch: a lamp, dark when off and glowing amber when on.
Canvas Switch(const Canvas& background, int x, int y, int w, int h, bool on)
{
    Canvas c = Crop(background, x, y, w, h);
    // For h = 28, r is 11: the ring reaches 12.5 and the dark core 10, which leaves a rim 2.5
    // wide; the lit lamp reaches 8.5.
    const float cx = w / 2.0f, cy = h / 2.0f, r = h / 2.0f - 3;
    Coverage ring(w, h), core(w, h), glow(w, h);
    FillDisc(ring, cx, cy, r + 1.5f);
    FillDisc(core, cx, cy, r - 1.0f);
    c.Paint(ring, 0, 0, dimGold);
    c.Paint(core, 0, 0, MakeRgb(0x0A0A10));
    if (on) {
        FillDisc(glow, cx, cy, r + 2);
        glow.Blur(2, 2);
        c.Paint(glow, 0, 0, MakeRgb(0xFFB040), 0.5f);
        Coverage lamp(w, h);
        FillDisc(lamp, cx, cy, r - 2.5f);
        c.PaintWith(lamp, 0, 0, [&](int px, int py) {
            // The + 2 moves the brightest point two pixels left of and above the centre; d is 1 at
            // r pixels from that point.
            const float d = std::hypot(px - cx + 2, py - cy + 2) / r;
            return Mix(MakeRgb(0xFFF0C0), MakeRgb(0xE08020), Clamp01(d));
        });
    }
    return c;
}

// A button: a rounded plate with its word, lit when the pointer is over it.
Canvas Button(const Canvas& background, int x, int y, int w, int h, const std::string& text, bool lit)
{
    Canvas c = Crop(background, x, y, w, h);
    // lineWidth 0 asks for the filled shape. The border further down uses the same box with 1.2,
    // so its line is centred on the plate's edge; change both together.
    Coverage plate = RoundBox(w, h, 6, 10, w - 6.0f, h - 10.0f, 14, 0);
    c.PaintWith(
        plate, 0, 0,
        [&](int, int py) {
            const float t = py / float(h);
            return lit ? Mix(MakeRgb(0x3A2E3C), MakeRgb(0x1A1420), t) : Mix(MakeRgb(0x221C28), MakeRgb(0x0E0C14), t);
        },
        0.92f);
    c.Paint(RoundBox(w, h, 6, 10, w - 6.0f, h - 10.0f, 14, 1.2f), 0, 0, lit ? gold : dimGold);
    Coverage t = Text(w, h, FontFace::SerifBold, 20, text, 4, w / 2.0f, h / 2 + 7);
    GlowText(c, t, lit ? paleGold : MakeRgb(0xB8A684), gold, lit ? 0.7f : 0.0f);
    return c;
}

// The icon's artwork at `size` pixels (drawn for 32): a gold "V" on a dark disc, `ground` around it. `disc` takes
// how much of each pixel the disc covers.
Canvas IconArt(int size, Rgb ground, Coverage& disc)
{
    // Positions and widths are given for 32 pixels and scale with k: at size 64, k is 2 and the
    // disc has its centre at 32 and radius 30.
    const float k = size / 32.0f;
    Canvas c(size, size);
    c.Fill(ground);
    disc = Coverage(size, size);
    Coverage v(size, size);
    FillDisc(disc, 16 * k, 16 * k, 15 * k);
    c.Paint(disc, 0, 0, MakeRgb(0x141A26));
    FillStroke(v, {9 * k, 9 * k}, {16 * k, 24 * k}, 3.2f * k);
    FillStroke(v, {23 * k, 9 * k}, {16 * k, 24 * k}, 3.2f * k);
    c.Paint(v, 0, 0, gold);
    return c;
}

// The window's icon: the artwork at 32 pixels on the key colour.
Canvas Icon()
{
    Coverage disc(0, 0);
    Canvas c = IconArt(32, MakeRgb(keyColour), disc);
    // Rim pixels blend the key colour with the disc. One with a tenth of disc, about (232, 3,
    // 233), goes back to the pure key, while gold with blue 120 and the disc with red 20 are not
    // caught.
    for (Rgb& p : c.pixel)  // no blended edge against the key colour
        if (p.r > 200 && p.b > 200 && p.g < 80) p = MakeRgb(keyColour);
    return c;
}

// The desktop's icon: the same artwork at `size` pixels as a PNG, transparent around the disc.
bool SaveIconPng(const std::string& folder, int size)
{
    Coverage disc(0, 0);
    // The ground is the disc's own colour, so rim pixels take no foreign tint and the fade is left
    // to alpha alone.
    const Canvas c = IconArt(size, MakeRgb(0x141A26), disc);
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    auto channel = [](float v) { return uint8_t(std::lround(Clamp01(v / 255.0f) * 255.0f)); };
    for (size_t i = 0; i < c.pixel.size(); ++i) {
        rgba[4 * i] = channel(c.pixel[i].r);
        rgba[4 * i + 1] = channel(c.pixel[i].g);
        rgba[4 * i + 2] = channel(c.pixel[i].b);
        rgba[4 * i + 3] = uint8_t(std::lround(Clamp01(disc.value[i]) * 255.0f));
    }
    const std::string path = folder + "/icon_" + std::to_string(size) + ".png";
    std::string error;
    const bool written = WriteFileReplacing(
        path,
        [&](FILE* file) {
            // The empty braces zero the fields not set here, as libpng requires. This interface
            // reports errors by its return value and does not jump out through the C++ frames. The
            // row stride of 0 means rows without gaps, as in rgba.
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = uint32_t(size);
            image.height = uint32_t(size);
            image.format = PNG_FORMAT_RGBA;
            return png_image_write_to_stdio(&image, file, 0, rgba.data(), 0, nullptr) != 0;
        },
        error);
    if (!written) std::fprintf(stderr, "velum-setupart: %s\n", error.c_str());
    return written;
}

// The pointer: a pale arrow with a dark outline, its tip at the top-left pixel.
Canvas Pointer()
{
    Canvas c(32, 32);
    c.Fill(MakeRgb(keyColour));
    const std::vector<Point> outline = {{0, 0}, {0, 19}, {5, 15}, {9, 23}, {12, 22}, {8, 14}, {14, 14}};
    const std::vector<Point> inside = {{1.2f, 2.8f},   {1.2f, 16.5f}, {5.3f, 13.2f}, {9.6f, 21.3f},
                                       {10.8f, 20.8f}, {6.5f, 12.9f}, {11.3f, 12.9f}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Even-odd test: counts the polygon's edges to the right of the pixel's centre, with j
            // trailing i so that the last point joins the first. Pixel (2, 10) has one outline
            // edge to its right, the slanted one at x = 10.5, so it is inside.
            auto in = [&](const std::vector<Point>& poly) {
                bool odd = false;
                const float px = x + 0.5f, py = y + 0.5f;
                for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
                    if ((poly[i].y > py) != (poly[j].y > py) &&
                        px < (poly[j].x - poly[i].x) * (py - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                        odd = !odd;
                return odd;
            };
            // The smaller shape goes first, which leaves the dark colour to the band around it.
            // Column 0 is added by hand: the centre of pixel (0, 0) lies exactly on the slanted
            // edge, and the strict < would leave the tip out.
            if (in(inside))
                c.At(x, y) = paleGold;
            else if (in(outline) || (x == 0 && y < 20))
                c.At(x, y) = MakeRgb(0x101018);
        }
    return c;
}

}  // namespace

int main(int argc, char** argv)
try {
    std::vector<std::string> files;
    const int status =
        tools::CheckFileArguments(argc, argv, "velum-setupart", "usage: velum-setupart OUTDIR",
                                  "usage: velum-setupart OUTDIR\n"
                                  "  draws the setup window's pictures into OUTDIR as setup_NUMBER.bmp (the icon 128,\n"
                                  "  bitmaps 130 to 142, the pointer 145)\n"
                                  "  --help, --version   this text, or the version\n",
                                  1, 1, files);
    // A negative status means that the arguments are good and the work goes on.
    if (status >= 0) return status;
    if (!TextSetter::Shared().Error().empty()) {
        std::fprintf(stderr, "velum-setupart: %s\n", TextSetter::Shared().Error().c_str());
        return 1;
    }
    const std::string out = files[0];
    std::string error;
    if (!CheckReplaceable(out + "/setup_128.bmp", error)) {  // the folder takes files before anything is drawn
        std::fprintf(stderr, "velum-setupart: %s\n", error.c_str());
        return 1;
    }
    const Canvas background = Background();
    // Once a save fails, ok stays false and && skips the rest, so later pictures are neither drawn
    // nor written.
    bool ok = Save(background, out, 132);
    // lit is added to the number: the unlit QUIT button is 137 and the lit one 138.
    for (int lit = 0; lit < 2; ++lit) {
        ok = ok && Save(Button(background, 282, 191, 120, 83, "QUIT", lit), out, 137 + lit);
        ok = ok && Save(Button(background, 53, 190, 127, 86, "START", lit), out, 135 + lit);
        ok = ok && Save(Label(background, 139, 98, 97, 30, "SOUND", lit), out, 141 + lit);
        ok = ok && Save(Label(background, 137, 161, 171, 28, "FULL SCREEN", lit), out, 133 + lit);
        ok = ok && Save(Switch(background, 252, 105, 35, 28, lit), out, 139 + lit);
        ok = ok && Save(Switch(background, 315, 165, 36, 26, lit), out, 130 + lit);
    }
    ok = ok && Save(Icon(), out, 128) && Save(Pointer(), out, 145);
    for (int size : {32, 48, 64, 128, 256}) ok = ok && SaveIconPng(out, size);
    return ok ? 0 : 1;
} catch (const std::bad_alloc&) {  // said without allocating anything more
    std::fputs("velum-setupart: not enough memory\n", stderr);
    return 1;
}
