// Scenery: the loading screen, flower pictures, title backdrop, makers' logo, greetings backdrop and
// the raked sand garden.
#include "Generators.h"
#include "TextSetter.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Random seeds, one per use: the same seed gives the same picture on every run.
constexpr uint32_t kLoadingSparklesSeed = 7;
constexpr uint32_t kFlowerBackdropCloudSeed = 11;
constexpr uint32_t kFlowerBackdropLayoutSeed = 23;   // where each flower lies
// The flower backdrop adds the flower's index to this, so its 11 flowers use 100 to 110.
constexpr uint32_t kFlowerBackdropFlowerSeed = 100;  // the first flower's; the others follow
constexpr uint32_t kOuterFlowerSeed = 5;             // the flower on white: its outer petals
constexpr uint32_t kInnerFlowerSeed = 6;             // its inner petals
constexpr uint32_t kStamenSeed = 9;                  // its stamens
constexpr uint32_t kTitleCloudSeed = 31;
constexpr uint32_t kTitleSparklesSeed = 41;
constexpr uint32_t kGroupLogoGrainSeed = 57;
constexpr uint32_t kGreetzGrainSeed = 71;
constexpr uint32_t kZenSandSeed = 83;
constexpr uint32_t kZenSandSwellSeed = 84;
constexpr uint32_t kZenWoodSeed = 97;

constexpr float kTau = 6.2831853f;

// A glowing line of text: a blurred halo in one colour, the letters in a vertical gradient.
void GlowText(Canvas& canvas, const std::vector<TextLine>& lines, int top, Rgb halo, Rgb upper, Rgb lower,
              float haloStrength)
{
    // The mask is as large as the canvas, not the text block, so the blurred halo has room to
    // spread past the letters on every side.
    Coverage text(canvas.width, canvas.height);
    {
        // The block is laid out at the full canvas width, which centres the lines and lets x be
        // used unchecked below; only rows are shifted by top, so only rows need a bounds test.
        const Coverage block = SetBlock(lines, canvas.width, Align::Centre, 0, 0);
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x)
                if (y + top >= 0 && y + top < text.height) text.Ref(x, y + top) = block.At(x, y);
    }
    // The blur works on a copy, because the sharp letters are still needed to be painted over
    // their own halo.
    Coverage glow = text;
    glow.Blur(5, 3);
    canvas.PaintWith(
        glow, 0, 0, [halo](int, int) { return halo; }, haloStrength);
    // The gradient runs over the height of the whole block, not of each line. That height is the
    // divisor below, so lines must not be empty.
    const float y0 = float(top), y1 = float(top + BlockHeight(lines));
    canvas.PaintWith(text, 0, 0, [=](int, int y) { return Mix(upper, lower, Clamp01((y - y0) / (y1 - y0))); });
}

// Flowing folds of a veil: 0 … 1 brightness at a point.
float VeilFold(float x, float y, float phase)
{
    // The broad folds repeat about every 126 pixels across (kTau / 0.05), and the inner sine
    // pushes them sideways by up to 1.8 / 0.05 = 36 pixels, which makes them flow instead of
    // standing as straight bars.
    const float wave = std::sin(x * 0.05f + 1.8f * std::sin(y * 0.017f + x * 0.006f + phase) + phase);
    const float fine = std::sin(x * 0.13f + 0.9f * std::sin(y * 0.031f - phase));
    // The weights 0.38 and 0.12 add up to 0.5, so the sum already stays within 0 … 1 and the clamp
    // only catches rounding.
    return Clamp01(0.5f + 0.38f * wave + 0.12f * fine);
}

// Adds soft round dots of light to what is already on the canvas, so it has to run after the
// background is painted. maxY bounds the centres only: a dot near it can still spill a few rows
// further down.
void Sparkles(Canvas& canvas, int count, uint32_t seed, Rgb colour, float maxY)
{
    Prng rng(seed);
    for (int i = 0; i < count; ++i) {
        // Four random numbers are drawn per sparkle in a fixed order; adding, dropping or swapping
        // a draw changes every sparkle after it.
        const float x = rng.Range(0, float(canvas.width)), y = rng.Range(0, maxY);
        const float size = rng.Range(0.4f, 1.4f), bright = rng.Range(0.3f, 1.0f);
        // A 7 x 7 window is enough: the first pixel left out lies at least 3.5 away, where even
        // the largest size, 1.4, leaves exp(-12.25 / 1.96), about 0.2 % of the light.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int px = int(x) + dx, py = int(y) + dy;
                if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) continue;
                const float d2 = (px + 0.5f - x) * (px + 0.5f - x) + (py + 0.5f - y) * (py + 0.5f - y);
                const float a = bright * std::exp(-d2 / (size * size));
                canvas.At(px, py) = canvas.At(px, py) + colour * a;
            }
    }
}

// A flower seen from above: rings of petals shaded from a dark heart to light tips, then its centre.
struct FlowerStyle {
    Rgb heart, tip, centre;
    // Petals per ring, and PaintFlower paints two rings, so 6 gives 12 petals. It is used as a
    // divisor and must not be zero.
    int petals;
    // Half the petal's width as a fraction of its length.
    float petalWidth;
};

// Paints the long outer ring first, a shorter ring over it and the centre last, so each layer
// hides the inner ends of the one below. The generator is its own, seeded per flower, so the
// flower's shape does not depend on what else the caller has drawn at random.
void PaintFlower(Canvas& canvas, float cx, float cy, float radius, float turn, const FlowerStyle& style, uint32_t seed)
{
    Prng rng(seed);
    for (int ring = 0; ring < 2; ++ring) {
        const float r = radius * (ring == 0 ? 1.0f : 0.68f);
        // The inner ring is turned by half a petal step, 30 degrees for 6 petals, so that the
        // outer petals show in its gaps.
        const float offset = turn + (ring == 0 ? 0.0f : kTau / float(style.petals) * 0.5f);
        for (int p = 0; p < style.petals; ++p) {
            // Each petal strays by up to 0.08 radians, about 4.6 degrees, to break the exact
            // symmetry.
            const float a = offset + kTau * float(p) / float(style.petals) + rng.Range(-0.08f, 0.08f);
            Coverage petal(canvas.width, canvas.height);
            const float len = r * rng.Range(0.92f, 1.05f);
            // Centre and half length are both 0.52 of len, so the petal starts at the flower's
            // centre and ends at 1.04 of len.
            FillEllipse(petal, cx + std::cos(a) * len * 0.52f, cy + std::sin(a) * len * 0.52f, len * 0.52f,
                        len * style.petalWidth, a);
            const float shade = ring == 0 ? 0.9f : 1.0f;
            canvas.PaintWith(petal, 0, 0, [&](int x, int y) {
                const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / len;
                // The petal's crease darkens along its axis.
                const float across =
                    std::fabs(-(x - cx) * std::sin(a) + (y - cy) * std::cos(a)) / (len * style.petalWidth);
                // Colour follows the distance from the flower's centre, not from the petal's: pure
                // heart up to 0.1 of the length, pure tip from 0.95 on.
                const Rgb base = Mix(style.heart, style.tip, SmoothStep(0.1f, 0.95f, d));
                // Across is 0 on the petal's axis and 1 at its widest edge, so brightness climbs
                // from 82 % in the crease to full at the sides.
                return base * (shade * (0.82f + 0.18f * Clamp01(across)));
            });
        }
    }
    Coverage heart(canvas.width, canvas.height);
    FillDisc(heart, cx, cy, radius * 0.2f);
    canvas.PaintWith(heart, 0, 0, [&](int x, int y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * 0.2f);
        // The product of sines makes a chequer of seeds repeating about every 3.7 pixels. With the
        // rim term it moves the colour at most 0.9 of the way to the darker shade.
        const float dots = 0.5f + 0.5f * std::sin(x * 1.7f) * std::sin(y * 1.7f);
        return Mix(style.centre, style.centre * 0.6f, Clamp01(d * 0.6f + dots * 0.3f));
    });
}

}  // namespace

// Background, sparkles and vignette come before the four texts, so the darkened edges do not dim
// the lettering.
void DrawLoading(Image& image)
{
    Canvas canvas(320, 240);
    canvas.VerticalGradient(MakeRgb(0x06061A), MakeRgb(0x2A1034));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const float fold = VeilFold(float(x), float(y), 0.3f);
            // The beam's centre line leans with the row, from x = 130 at the top to about 190 at
            // the bottom; 70 pixels to either side its strength has dropped to 1/e.
            const float beam = std::exp(-std::pow((x - 160.0f - (y - 120.0f) * 0.25f) / 70.0f, 2.0f));
            const Rgb light = Mix(MakeRgb(0x503070), MakeRgb(0xC06090), float(y) / 240.0f);
            // Squaring the fold keeps the light in its crests: 0.5 leaves only 0.25. Outside the
            // beam 35 % of the light remains.
            canvas.At(x, y) = canvas.At(x, y) + light * (fold * fold * 0.55f * (0.35f + 0.65f * beam));
        }
    Sparkles(canvas, 90, kLoadingSparklesSeed, MakeRgb(0xFFF0FF), 240.0f);
    canvas.Vignette(0.6f);
    GlowText(canvas, {{"VELUM", FontFace::SerifBold, 58, 0, 12.0f}}, 58, MakeRgb(0xC050FF), MakeRgb(0xFFFFF0),
             MakeRgb(0xF0C070), 1.0f);
    GlowText(canvas, {{"a veil of light", FontFace::SerifItalic, 18, 0, 1.0f}}, 132, MakeRgb(0x8040C0),
             MakeRgb(0xF0E0FF), MakeRgb(0xE0B0E0), 0.7f);
    // The separators are the UTF-8 bytes of a middle dot. The space after \xB7 is needed: a hex
    // escape takes every hex digit that follows, so the f and a of "falcon" directly behind it
    // would be read as part of the number.
    GlowText(
        canvas,
        {{"flowers  \xC2\xB7  falcon  \xC2\xB7  fruit  \xC2\xB7  city  \xC2\xB7  war", FontFace::Sans, 11, 0, 1.0f}},
        176, MakeRgb(0x402060), MakeRgb(0xC0A8D8), MakeRgb(0xA890C8), 0.5f);
    GlowText(canvas, {{"loading", FontFace::SansLight, 12, 0, 4.0f}}, 212, MakeRgb(0x302050), MakeRgb(0x9080B0),
             MakeRgb(0x9080B0), 0.4f);
    canvas.ToImage(image);
}

void DrawFlowerBackdrop(Image& image)
{
    Canvas canvas(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const float n = FractalNoise(x / 60.0f, y / 60.0f, 4, kFlowerBackdropCloudSeed);
            // A pink to cream ground from left to right, clouded with violet: noise below about
            // 0.17 adds none, 0.5 gives a mix of 0.4.
            canvas.At(x, y) = Mix(Mix(MakeRgb(0xF2C8D8), MakeRgb(0xF8E0C8), float(x) / 320.0f), MakeRgb(0xC8A0D8),
                                  Clamp01(n * 1.2f - 0.2f));
        }
    const FlowerStyle styles[3] = {{MakeRgb(0xB03070), MakeRgb(0xFFD0E8), MakeRgb(0xF0C040), 6, 0.32f},
                                   {MakeRgb(0x7040A0), MakeRgb(0xF0E0FF), MakeRgb(0xF8D060), 8, 0.26f},
                                   {MakeRgb(0xD07080), MakeRgb(0xFFF4F0), MakeRgb(0xE8A030), 5, 0.38f}};
    Prng rng(kFlowerBackdropLayoutSeed);
    for (int i = 0; i < 11; ++i) {
        // Centres may lie up to 20 pixels outside the picture, so some flowers are cut by its
        // edge. This generator only places flowers; petals use their own seeds, so changing a
        // style's petal count moves no flower.
        const float x = rng.Range(-20, 340), y = rng.Range(-20, 220), r = rng.Range(28, 70);
        PaintFlower(canvas, x, y, r, rng.Range(0, kTau), styles[i % 3], kFlowerBackdropFlowerSeed + uint32_t(i));
    }
    // The blur comes before haze and vignette, so it softens the flowers alone.
    canvas.Blur(2, 2);
    for (Rgb& c : canvas.pixel)  // a milky haze keeps it soft behind the words
        c = Mix(c, MakeRgb(0xFFF0F4), 0.15f);
    canvas.Vignette(0.35f);
    canvas.ToImage(image);
}

void DrawFlowerOnWhite(Image& image)
{
    Canvas canvas(200, 160);
    canvas.Fill(MakeRgb(0xFFFFFF));
    // Two leaves behind the flower.
    for (int side = -1; side <= 1; side += 2) {
        Coverage leaf(200, 160);
        // The angles nearly mirror each other, as 2.6 is close to pi - 0.55, and the sign of side
        // mirrors the veins below.
        const float a = side < 0 ? 2.6f : 0.55f;
        FillEllipse(leaf, 100 + side * 52.0f, 118, 46, 15, a);
        canvas.PaintWith(leaf, 0, 0, [&](int x, int y) {
            const float vein = std::fabs(std::sin((x - 100.0f) * 0.35f - (y - 118) * 0.2f * side));
            // The leaf covers about rows 91 to 145, so the mix stays between roughly 0.19 and 0.86
            // and needs no clamp.
            return Mix(MakeRgb(0x2E7A34), MakeRgb(0x78B848), 0.3f + 0.5f * float(y - 100) / 40.0f) *
                (0.85f + 0.15f * vein);
        });
    }
    const FlowerStyle outer = {MakeRgb(0x901050), MakeRgb(0xE070B0), MakeRgb(0xE6B020), 9, 0.30f};
    // Petals reach at most 68 * 1.05 * 1.04, about 74 pixels, from row 78, so the whole flower
    // fits within the 160 rows.
    PaintFlower(canvas, 100, 78, 68, 0.2f, outer, kOuterFlowerSeed);
    const FlowerStyle inner = {MakeRgb(0xA01860), MakeRgb(0xE8A0CC), MakeRgb(0xE6B020), 7, 0.34f};
    PaintFlower(canvas, 100, 78, 36, 0.6f, inner, kInnerFlowerSeed);
    // Stamens around the heart.
    Prng rng(kStamenSeed);
    for (int i = 0; i < 18; ++i) {
        // The stamens stand 20 degrees apart. With a radius of 1.8 and a distance of 9 or more,
        // they begin where the inner flower's centre disc ends, at 36 * 0.2 = 7.2.
        const float a = kTau * float(i) / 18.0f, r = rng.Range(9, 14);
        Coverage dot(200, 160);
        FillDisc(dot, 100 + std::cos(a) * r, 78 + std::sin(a) * r, 1.8f);
        canvas.Paint(dot, 0, 0, MakeRgb(0x8A4010));
    }
    // The show keys this picture by white: edge pixels half mixed with white would stay as a pale
    // fringe, so the edge is made hard (the show softens it through the alpha), and no channel of
    // the flower may reach 255.
    for (Rgb& c : canvas.pixel) {
        // The darkest channel decides, so every flower colour needs one channel below 200 or it
        // would turn into a white hole. The lightest petal tip, 0xE8A0CC, has green at 160.
        if (std::min({c.r, c.g, c.b}) >= 200.0f) {
            c = MakeRgb(0xFFFFFF);
            continue;
        }
        // The cap matters for edge pixels: a red of 224 half mixed with white is 239.5 and comes
        // down to 236.
        c.r = std::min(c.r, 236.0f);
        c.g = std::min(c.g, 236.0f);
        c.b = std::min(c.b, 236.0f);
    }
    canvas.ToImage(image);
}

void DrawTitleBackdrop(Image& image)
{
    Canvas canvas(320, 200);
    canvas.VerticalGradient(MakeRgb(0x0C0C2E), MakeRgb(0x281440));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const float fold = VeilFold(x * 1.1f + 40.0f, y * 1.3f, 1.1f);
            // Rays fan out from the point (250, -60) above the picture, one about every 16
            // degrees. As y + 60 is always positive, the angle stays between 0 and pi and no seam
            // shows.
            const float ray = 0.5f + 0.5f * std::sin((std::atan2(y + 60.0f, x - 250.0f)) * 22.0f);
            const float cloud = FractalNoise(x / 80.0f, y / 50.0f, 5, kTitleCloudSeed);
            Rgb c = canvas.At(x, y);
            c = c + Mix(MakeRgb(0x283878), MakeRgb(0x7A3C80), cloud) * (fold * fold * 0.6f);
            // The rays fade evenly, from full strength in the top row to almost nothing at the
            // foot.
            c = c + MakeRgb(0x302848) * (ray * 0.25f * (1.0f - float(y) / 200.0f));
            canvas.At(x, y) = c;
        }
    Sparkles(canvas, 70, kTitleSparklesSeed, MakeRgb(0xE0E8FF) * 0.8f, 150.0f);
    // The foot stays darker, under the name.
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            canvas.At(x, y) = canvas.At(x, y) * (1.0f - 0.5f * SmoothStep(150, 200, float(y)));
    canvas.Vignette(0.5f);
    canvas.ToImage(image);
}

void DrawGroupLogo(Image& image)
{
    Canvas canvas(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const float d = std::sqrt((x - 160.0f) * (x - 160.0f) + (y - 84.0f) * (y - 84.0f)) / 190.0f;
            const float grain = FractalNoise(x / 14.0f, y / 14.0f, 3, kGroupLogoGrainSeed);
            canvas.At(x, y) = Mix(MakeRgb(0x1C4A60), MakeRgb(0x06101C), Clamp01(d)) * (0.9f + 0.2f * grain);
        }
    // Emblem: a ring with a V of two strokes under an arc of veil.
    Coverage ring(320, 200), hole(320, 200);
    FillDisc(ring, 160, 84, 58);
    FillDisc(hole, 160, 84, 50);
    // Taking the smaller disc away leaves a band 8 pixels wide that keeps the soft edges of both
    // discs.
    for (size_t i = 0; i < ring.value.size(); ++i) ring.value[i] = std::max(0.0f, ring.value[i] - hole.value[i]);
    Coverage mark(320, 200);
    FillStroke(mark, {126, 52}, {160, 122}, 13);
    FillStroke(mark, {194, 52}, {160, 122}, 13);
    Coverage arc(320, 200);
    for (int i = 0; i < 40; ++i) {
        // With y pointing down, 3.6 to 5.8 radians is the upper part of a circle, its middle
        // almost straight up. Each of the 40 strokes starts exactly where the last one ended, so
        // the arc has no gaps.
        const float a0 = 3.6f + 2.2f * i / 40.0f, a1 = 3.6f + 2.2f * (i + 1) / 40.0f;
        FillStroke(arc, {160 + 38 * std::cos(a0), 96 + 38 * std::sin(a0)},
                   {160 + 38 * std::cos(a1), 96 + 38 * std::sin(a1)}, 4);
    }
    // The copy only supplies the size; the loop overwrites every value. Taking the largest of the
    // three, not their sum, keeps the shadow even where the shapes overlap.
    Coverage shadow = ring;
    for (size_t i = 0; i < shadow.value.size(); ++i)
        shadow.value[i] = std::max({ring.value[i], mark.value[i], arc.value[i]});
    shadow.Blur(4, 2);
    canvas.Paint(shadow, 4, 5, MakeRgb(0x000000), 0.7f);
    auto metal = [](int x, int y) {
        // The ramp covers rows 26 to 142, exactly the ring's extent (84 ± 58). It uses picture
        // coordinates, so the highlights on ring and V line up.
        const float t = Clamp01((y - 26.0f) / 116.0f);
        const float band = 0.5f + 0.5f * std::cos((t * 1.6f + x * 0.002f) * kTau);
        return Mix(MakeRgb(0xA86A28), MakeRgb(0xFFEAB0), band);
    };
    canvas.PaintWith(ring, 0, 0, metal);
    // The arc goes between ring and V so that the V's strokes pass in front of it.
    canvas.PaintWith(arc, 0, 0, [](int, int) { return MakeRgb(0x9CE0F0); });
    canvas.PaintWith(mark, 0, 0, metal);
    GlowText(canvas, {{"VELUM", FontFace::SansBold, 30, 0, 12.0f}}, 150, MakeRgb(0x40B0E0), MakeRgb(0xF0FAFF),
             MakeRgb(0x90D0F0), 0.8f);
    canvas.ToImage(image);
}

void DrawGreetzBackdrop(Image& image)
{
    // A tiled pool floor under moving light: the grout lines show every ripple.
    Canvas canvas(320, 200);
    constexpr int kTile = 16;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int tx = x / kTile, ty = y / kTile;
            // Every pixel of a tile gets the same hash and so the same tint. The unsigned product
            // wraps by design, and its top byte is taken because the high bits are the best mixed.
            const uint32_t h = uint32_t(tx * 7919 + ty * 104729) * 2654435761u;
            const float tint = float((h >> 24) & 0xFF) / 255.0f;
            // Whole steps of distance from tile (10, 6). Rings 0, 3, 6 and 9 become gold, 1 and 4
            // deep blue; the others keep the base colour.
            const float ringIndex = std::floor(std::sqrt(float((tx - 10) * (tx - 10) + (ty - 6) * (ty - 6))));
            Rgb tile = Mix(MakeRgb(0x1A7AA8), MakeRgb(0x2CA8C8), tint);
            if (int(ringIndex) % 3 == 0)
                tile = Mix(MakeRgb(0xE8D090), MakeRgb(0xF0B050), tint);  // golden rings of tiles
            else if (int(ringIndex) % 3 == 1 && ringIndex < 7)
                tile = Mix(MakeRgb(0x1050A0), MakeRgb(0x2060C0), tint);
            const int gx = x % kTile, gy = y % kTile;
            const bool grout = gx == 0 || gy == 0;
            // Light on the left and top edges, dark on the right and bottom, makes the tiles look
            // raised; where both meet in a corner, the light edge wins.
            const float bevel = (gx == 1 || gy == 1) ? 1.15f : (gx == kTile - 1 || gy == kTile - 1) ? 0.8f : 1.0f;
            Rgb c = grout ? MakeRgb(0xE8F0F0) : tile * bevel;
            const float grain = FractalNoise(x / 3.0f, y / 3.0f, 2, kGreetzGrainSeed);
            c = c * (0.9f + 0.2f * grain);
            // Caustics: bright threads where two wave patterns meet.
            const float u = std::sin(x * 0.09f + 2.2f * std::sin(y * 0.05f)) +
                std::sin(y * 0.11f + 2.0f * std::sin(x * 0.04f + 1.0f));
            // Light peaks where the two waves cancel, u = 0, and falls off fast: 0.22 at u = 0.5
            // and under 0.003 at u = 1, which leaves thin threads.
            const float caustic = std::exp(-u * u * 6.0f);
            canvas.At(x, y) = c + MakeRgb(0xC0F8FF) * (caustic * 0.45f);
        }
    canvas.Vignette(0.4f);
    canvas.ToImage(image);
}

void DrawZenGarden(Image& image)
{
    struct Rock {
        float x, y, rx, ry;
    };
    const Rock rocks[3] = {{88, 84, 30, 20}, {222, 118, 22, 15}, {250, 52, 13, 9}};
    constexpr float kPeriod = 5.0f;
    Canvas canvas(320, 200);
    std::vector<float> height(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            float nearest = 1e9f;
            for (const Rock& r : rocks) {
                const float dx = (x - r.x) / r.rx, dy = (y - r.y) / r.ry;
                // Roughly the distance in pixels to the nearest rock's edge: 0 on the edge,
                // negative inside. For the first rock, a point 45 to the right gives (1.5 - 1) *
                // 20 * 1.15 = 11.5.
                nearest = std::min(nearest, (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(r.rx, r.ry) * 1.15f);
            }
            const float rings = std::cos(nearest * kTau / kPeriod);
            // The straight furrows share kPeriod with the rings, so the rake's spacing stays the
            // same where the two blend.
            const float lines = std::cos((y + 1.5f * std::sin(x * 0.02f)) * kTau / kPeriod);
            const float w = SmoothStep(26.0f, 34.0f, nearest);  // the circles give way to straight lines
            height[size_t(y) * 320 + x] = nearest < 0 ? 0.0f : rings + (lines - rings) * w;
        }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const float h = height[size_t(y) * 320 + x];
            // In the first column and row the pixel is its own neighbour, so its slope there is
            // zero and nothing is read outside the array.
            const float hl = height[size_t(y) * 320 + std::max(0, x - 1)],
                        hu = height[size_t(std::max(0, y - 1)) * 320 + x];
            // Sand rising to the right or downward is brightened, as if lit from the top left,
            // which agrees with the rocks' shading and shadows.
            const float light = 0.86f + 0.1f * h + 0.12f * ((h - hl) + (h - hu));
            const float grain = LatticeNoise(x * 0.9f, y * 0.9f, kZenSandSeed) * 0.08f +
                FractalNoise(x / 40.0f, y / 40.0f, 3, kZenSandSwellSeed) * 0.08f;
            canvas.At(x, y) = MakeRgb(0xD8CCB0) * (light + grain - 0.08f);
        }
    // Soft shadows down and to the right of the rocks, then the rocks themselves.
    for (const Rock& r : rocks) {
        // All shadows are laid before the first rock is painted, so none can darken a neighbouring
        // rock.
        Coverage shadow(320, 200);
        FillEllipse(shadow, r.x + r.rx * 0.35f, r.y + r.ry * 0.45f, r.rx * 1.1f, r.ry * 1.05f, 0);
        shadow.Blur(4, 2);
        canvas.Paint(shadow, 0, 0, MakeRgb(0x5A4C38), 0.55f);
    }
    for (size_t i = 0; i < 3; ++i) {
        const Rock& r = rocks[i];
        Coverage moss(320, 200), stone(320, 200);
        // The moss is larger than the stone and 2 pixels lower, so a rim shows all round: 1.5
        // pixels above, 5.5 below.
        FillEllipse(moss, r.x, r.y + 2, r.rx + 4, r.ry + 3.5f, 0);
        FillEllipse(stone, r.x, r.y, r.rx, r.ry, 0);
        canvas.PaintWith(moss, 0, 0, [&](int x, int y) {
            return Mix(MakeRgb(0x3E5A24), MakeRgb(0x6E8A3A), FractalNoise(x / 3.0f, y / 3.0f, 3, 90 + uint32_t(i)));
        });
        canvas.PaintWith(stone, 0, 0, [&](int x, int y) {
            const float nx = (x - r.x) / r.rx, ny = (y - r.y) / r.ry;
            // The rock is shaded as half an ellipsoid. Soft edge pixels can lie just outside the
            // ellipse, where the root's argument would be negative and give NaN without the max.
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            const float lambert = Clamp01(-0.5f * nx - 0.6f * ny + 0.62f * nz);
            const float texture = FractalNoise(x / 6.0f, y / 6.0f, 4, 95 + uint32_t(i));
            return Mix(MakeRgb(0x2A2826), MakeRgb(0x8E8880), lambert) * (0.75f + 0.5f * texture);
        });
    }
    // A dark wooden edge along the top.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 320; ++x) {
            // Noise stretched ten times further across than down draws the grain along the plank.
            const float wood =
                0.5f + 0.5f * std::sin(x * 0.08f + 4.0f * FractalNoise(x / 30.0f, y / 3.0f, 3, kZenWoodSeed));
            // Row 9 is darkened to 60 %, which sets the wood's lower edge off from the sand.
            canvas.At(x, y) = Mix(MakeRgb(0x3A2414), MakeRgb(0x5C3A20), wood) * (y == 9 ? 0.6f : 1.0f);
        }
    canvas.Vignette(0.3f);
    canvas.ToImage(image);
}
