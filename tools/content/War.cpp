// War: four sombre pictures with a full range of tones, which the show burns out from the darkest up.
#include "Canvas.h"
#include "Generators.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Random seeds, one per layer of each picture (2NM: picture N, layer M).
constexpr uint32_t kRuinsSkySeed = 201, kRuinsSeed = 202, kRuinsGroundSeed = 203, kRuinsToneSeed = 204;
constexpr uint32_t kWireSkySeed = 211, kWireGroundSeed = 212, kWireSeed = 213, kWireToneSeed = 214;
// Changing one of these seeds alters only its own layer. The stone of the ruins also uses 205 and
// 206, written directly in RuinedCity, so those two are taken.
constexpr uint32_t kSearchlightHazeSeed = 221, kSearchlightGroundSeed = 222, kSearchlightSeed = 223,
                   kSearchlightToneSeed = 224;
constexpr uint32_t kPoppyCloudSeed = 231, kPoppyGroundSeed = 232, kPoppyToneSeed = 233, kPoppySeed = 234;

// The helpers below loop over these sizes and do not ask the canvas, so a canvas passed to them
// must be exactly kW by kH.
constexpr int kW = 320, kH = 200;

// The weights add up to 1, so a grey keeps its own value on the 0 to 255 scale.
float Luma(const Rgb& c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Old-print toning: the tones are stretched over the whole range (the burn-out then takes a little
// of the picture at every step), mapped onto a sepia ramp; keep is how much of the colour stays.
void Tone(Canvas& canvas, float keep, uint32_t seed)
{
    std::vector<float> luma;
    luma.reserve(canvas.pixel.size());
    for (const Rgb& c : canvas.pixel) luma.push_back(Luma(c));
    // Sorting needs a copy, because luma must stay in pixel order for the lookup in the loop
    // below.
    std::vector<float> sorted = luma;
    std::sort(sorted.begin(), sorted.end());
    // The ends of the range are taken a little inside the extremes, so a few stray pixels cannot
    // flatten the contrast. Of 64000 pixels these are entries 640 and 63680: about the darkest 1%
    // and the brightest 0.5% are clipped.
    const float low = sorted[sorted.size() / 100], high = sorted[sorted.size() * 995 / 1000];
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb& c = canvas.At(x, y);
            const float l0 = luma[size_t(y) * kW + x];
            // The power below 1 lifts the middle tones: 0.25 becomes about 0.41. The max avoids a
            // division by zero when the picture is nearly flat.
            float l = std::pow(Clamp01((l0 - low) / std::max(high - low, 1.0f)), 0.65f);
            // A little grain, centred on zero so that it does not shift the overall brightness.
            l = Clamp01(l + (LatticeNoise(x * 0.8f, y * 0.8f, seed) - 0.5f) * 0.05f);
            const Rgb sepia = Mix(MakeRgb(0x0E0A08), MakeRgb(0xF2E2C4), l);
            // Scales the colour to the new luma while keeping its hue: a pixel of luma 50 with l =
            // 0.4 is multiplied by 102 / 50 = 2.04. The max guards against black pixels.
            const Rgb colour = c * (l * 255.0f / std::max(l0, 1.0f));
            c = Mix(sepia, colour, keep);
        }
    // Comes after the stretch, because darkened corners would otherwise count among the tones that
    // set low.
    canvas.Vignette(0.6f);
}

// Sky from a glowing horizon up into darkness, with drifting smoke.
void SmokySky(Canvas& canvas, int horizon, Rgb top, Rgb glow, uint32_t seed)
{
    // Fills the whole canvas. Rows below the horizon keep the full glow colour until the ground is
    // painted over them, so this has to run before GroundBelow.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float t = Clamp01(float(y) / float(horizon));
            // Squaring t holds the glow near the horizon: halfway up only a quarter of it is mixed
            // in.
            Rgb c = Mix(top, glow, t * t);
            // The noise is stretched to twice as wide as it is high, and the y term slants it, so
            // the smoke seems to drift.
            const float smoke = FractalNoise(x / 70.0f + y / 140.0f, y / 35.0f, 5, seed);
            c = c * (0.55f + 0.7f * smoke);
            canvas.At(x, y) = c;
        }
}

void GroundBelow(Canvas& canvas, int horizon, Rgb near, Rgb far, uint32_t seed)
{
    for (int y = horizon; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Depth of the row: 0 at the horizon, close to 1 at the bottom. Colour and noise scale
            // both follow it.
            const float t = float(y - horizon) / float(kH - horizon);
            // The noise is 38 pixels wide in scale at the horizon and narrows to about 8 at the
            // bottom row.
            const float n = FractalNoise(x / (8.0f + 30.0f * (1 - t)), y / 6.0f, 4, seed);
            canvas.At(x, y) = Mix(far, near, t) * (0.6f + 0.7f * n);
        }
}

void RuinedCity(Canvas& canvas)
{
    const int horizon = 150;
    SmokySky(canvas, horizon, MakeRgb(0x24242C), MakeRgb(0xFFB868), kRuinsSkySeed);
    // One generator serves both rows of buildings, so adding, removing or moving a single draw
    // changes everything drawn after it.
    Prng rng(kRuinsSeed);
    // The far row comes first: lighter, taller and based on the horizon. The near row then covers
    // it, at half the shade, 0.7 of the height and 12 rows lower.
    for (int layer = 0; layer < 2; ++layer) {
        const float shade = layer == 0 ? 0.6f : 0.3f;
        // Starts at or left of the frame's edge, so the first building may be cut by it.
        float x = rng.Range(-20, 0);
        while (x < kW) {
            const float w = rng.Range(22, 52), h = rng.Range(40, 115) * (layer == 0 ? 1.0f : 0.7f);
            const float base = float(horizon + (layer == 0 ? 0 : 12));
            // The outline goes up the left side, along the top and down the right side to the
            // base.
            std::vector<Point> outline = {{x, base}, {x, base - h}};
            // Every 4 pixels the top drops by a random amount of up to 35% of the height.
            for (float px = x + 4; px < x + w; px += 4)  // the broken top
                outline.push_back({px, base - h + rng.Range(0, h * 0.35f)});
            outline.push_back({x + w, base - h * rng.Range(0.4f, 0.9f)});
            outline.push_back({x + w, base});
            Coverage building(kW, kH);
            FillPolygon(building, outline);
            canvas.PaintWith(building, 0, 0, [&](int px, int py) {  // weathered stone, lit from the fires below
                const float stone = FractalNoise(px / 5.0f, py / 3.0f, 3, 205 + uint32_t(layer));
                // 0 at the building's full height and 1 at its base, which brightens the stone
                // from 0.7 to 1.2 on the way down.
                const float glow = Clamp01((float(py) - (base - h)) / h);
                return MakeRgb(0x5A524A) * (shade * (0.6f + 0.6f * stone) * (0.7f + 0.5f * glow));
            });
            // Empty windows, a few lit by fires inside.
            for (float wy = base - h + 10; wy < base - 8; wy += 11)
                for (float wx = x + 5; wx < x + w - 6; wx += 9) {
                    // Windows go only where the wall is fully covered, so none hang in the broken
                    // gaps at the top. A quarter of the rest are left out at random.
                    if (building.At(int(wx), int(wy)) < 1.0f || rng.Unit() < 0.25f) continue;
                    const bool fire = rng.Unit() < 0.22f;
                    const Rgb hole = fire ? MakeRgb(0xF0A050) * rng.Range(0.6f, 1.0f) : MakeRgb(0x080808);
                    for (int j = 0; j < 6; ++j)
                        for (int i = 0; i < 4; ++i) {
                            const int px = int(wx) + i, py = int(wy) + j;
                            // A window may reach past the frame although its first pixel is
                            // inside, so each pixel is checked.
                            if (px >= 0 && px < kW && py >= 0 && py < kH) canvas.At(px, py) = hole;
                        }
                }
            // The next building overlaps by up to 6 pixels or leaves a gap of up to 10. As w is at
            // least 22, x always moves on by at least 16 and the loop ends.
            x += w + rng.Range(-6, 10);
        }
    }
    // Starts at row 162, the base of the near row, and so covers whatever reached below it.
    GroundBelow(canvas, horizon + 12, MakeRgb(0x2A2420), MakeRgb(0x5A4C40), kRuinsGroundSeed);
    Tone(canvas, 0.35f, kRuinsToneSeed);
}

void WireField(Canvas& canvas)
{
    const int horizon = 96;
    SmokySky(canvas, horizon, MakeRgb(0x303438), MakeRgb(0xC8C4B8), kWireSkySeed);
    GroundBelow(canvas, horizon, MakeRgb(0x3A3026), MakeRgb(0x8A8070), kWireGroundSeed);
    // Puddles mirror the pale sky.
    Prng rng(kWireSeed);
    // Puddles grow with depth: halfway down the ground, t = 0.5 gives radii of 34 by 5.
    for (int i = 0; i < 7; ++i) {
        const float y = rng.Range(horizon + 10.0f, 190.0f), t = (y - horizon) / (kH - horizon);
        Coverage puddle(kW, kH);
        FillEllipse(puddle, rng.Range(0, kW), y, 14 + 40 * t, 2 + 6 * t, 0);
        canvas.Paint(puddle, 0, 0, MakeRgb(0xB0ACA0), 0.8f);
    }
    // Posts along a line that runs towards the horizon, and the wire strung between them.
    std::vector<Point> tops;
    // Each post has 0.72 of the size of the one before, which gives the perspective. The first has
    // t = 1 and stands at x 20 with its foot at row 210, below the frame; the second stands near x
    // 100 and is 68 pixels high.
    for (int i = 0; i < 9; ++i) {
        const float t = std::pow(0.72f, float(i));
        const float baseX = 20 + 300 * (1 - t) * 0.95f, baseY = horizon + (kH - horizon + 10) * t;
        const float h = 95 * t, w = 7 * t + 1;
        Coverage post(kW, kH);
        FillStroke(post, {baseX, baseY}, {baseX + 3 * t, baseY - h}, w);
        canvas.Paint(post, 0, 0, MakeRgb(0x1A1410));
        // Each post adds two points, its top and its middle, so even entries are tops and odd ones
        // middles.
        tops.push_back({baseX + 3 * t, baseY - h});
        tops.push_back({baseX + 1.5f * t, baseY - h * 0.5f});
    }
    Coverage wire(kW, kH);
    // Stepping two entries ahead joins top to top and middle to middle: 18 points give 16 spans.
    for (size_t i = 0; i + 2 < tops.size(); ++i) {
        const Point a = tops[i], b = tops[i + 2];
        // The sag follows the horizontal distance, 6 pixels for a span of 60, so far wires hang
        // less.
        const float sag = 6 * std::fabs(b.x - a.x) / 60.0f;
        Point previous = a;
        for (int s = 1; s <= 16; ++s) {
            const float u = s / 16.0f;
            // 4u(1 - u) is 0 at both posts and 1 halfway, so the wire meets the posts and hangs
            // lowest against the straight line in the middle.
            const Point p = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u + sag * 4 * u * (1 - u)};
            FillStroke(wire, previous, p, 1.2f);
            // True for s = 2, 6, 10 and 14: four evenly spaced crosses per span, none of them on a
            // post.
            if (s % 4 == 2) {  // barbs
                FillStroke(wire, {p.x - 2.5f, p.y - 2.5f}, {p.x + 2.5f, p.y + 2.5f}, 1.0f);
                FillStroke(wire, {p.x - 2.5f, p.y + 2.5f}, {p.x + 2.5f, p.y - 2.5f}, 1.0f);
            }
            previous = p;
        }
    }
    canvas.Paint(wire, 0, 0, MakeRgb(0x141210));
    Tone(canvas, 0.15f, kWireToneSeed);
}

void Searchlights(Canvas& canvas)
{
    const int horizon = 140;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            canvas.At(x, y) = Mix(MakeRgb(0x06080E), MakeRgb(0x303848), Clamp01(float(y) / horizon)) *
                (0.7f + 0.6f * FractalNoise(x / 90.0f, y / 40.0f, 4, kSearchlightHazeSeed));
    // Beams from below the horizon, brightest at their source.
    const float beams[3][2] = {{40, -0.35f}, {190, 0.22f}, {290, -0.12f}};
    // Each pair holds the x of the source and the sideways drift per row of height.
    for (const auto& beam : beams)
        for (int y = 0; y < horizon + 5; ++y)
            for (int x = 0; x < kW; ++x) {
                // Height above the source, which lies 10 rows below the horizon at row 150.
                const float dy = float(horizon + 10 - y);
                // At the top row dy is 150, so the first beam has moved from 40 to -12.5, out of
                // the frame, and has widened to a spread of 17.5.
                const float axisX = beam[0] + beam[1] * dy;
                const float spread = 4 + dy * 0.09f;
                const float a =
                    std::exp(-std::pow((x - axisX) / spread, 2.0f)) * (0.35f + 0.65f * std::exp(-dy / 160.0f));
                // Light is added, not mixed, so crossing beams get brighter.
                canvas.At(x, y) = canvas.At(x, y) + MakeRgb(0xC8D0D8) * (a * 0.75f);
            }
    // Has to follow the beams, which run a few rows past the horizon; the ground hides those ends.
    GroundBelow(canvas, horizon, MakeRgb(0x2C2A26), MakeRgb(0x4C4840), kSearchlightGroundSeed);
    Prng rng(kSearchlightSeed);
    for (int i = 0; i < 9; ++i) {  // craters: a lit rim around a dark hollow
        const float y = rng.Range(horizon + 8.0f, 196.0f), t = (y - horizon) / (kH - horizon);
        const float x = rng.Range(0, kW), rx = 10 + 34 * t, ry = 3 + 10 * t;
        Coverage rim(kW, kH), hollow(kW, kH);
        FillEllipse(rim, x, y, rx, ry, 0);
        // The hollow is smaller and shifted down, so the rim shows 0.45 of ry at the top and only
        // 0.15 at the bottom.
        FillEllipse(hollow, x, y + ry * 0.15f, rx * 0.78f, ry * 0.7f, 0);
        canvas.Paint(rim, 0, 0, MakeRgb(0x6A645A), 0.8f);
        canvas.Paint(hollow, 0, 0, MakeRgb(0x100E0C), 0.9f);
    }
    // A shattered tree: trunk and a few broken limbs.
    Coverage tree(kW, kH);
    FillStroke(tree, {112, 178}, {118, 70}, 11);
    // Limbs start inside the trunk, and the thinner ends start where a limb stops, so moving one
    // stroke means moving those joined to it.
    FillStroke(tree, {117, 96}, {92, 62}, 5);
    FillStroke(tree, {116, 84}, {140, 48}, 4);
    FillStroke(tree, {140, 48}, {146, 40}, 2.5f);
    FillStroke(tree, {92, 62}, {86, 58}, 2);
    FillStroke(tree, {118, 120}, {138, 104}, 3);
    FillPolygon(tree, {{104, 182}, {128, 182}, {118, 160}, {110, 160}});
    // Trunk, limbs and foot share one map and are painted once, as a single silhouette.
    canvas.Paint(tree, 0, 0, MakeRgb(0x0A0908));
    Tone(canvas, 0.25f, kSearchlightToneSeed);
}

void Poppies(Canvas& canvas)
{
    const int horizon = 110;
    for (int y = 0; y < horizon; ++y)
        for (int x = 0; x < kW; ++x) {
            // A soft sun centred at (228, 100), slightly wider than high. The loop stops at the
            // horizon, so its lower part is cut off there.
            const float sun = std::exp(-(std::pow((x - 228.0f) / 26.0f, 2.0f) + std::pow((y - 100.0f) / 22.0f, 2.0f)));
            const float cloud = FractalNoise(x / 60.0f, y / 18.0f, 5, kPoppyCloudSeed);
            Rgb c = Mix(MakeRgb(0x1A1C22), MakeRgb(0x8A8478), Clamp01(float(y) / horizon)) * (0.5f + 0.8f * cloud);
            canvas.At(x, y) = c + MakeRgb(0xF0E0C0) * (sun * 0.9f);
        }
    GroundBelow(canvas, horizon, MakeRgb(0x283020), MakeRgb(0x5A5C48), kPoppyGroundSeed);
    Tone(canvas, 0.2f, kPoppyToneSeed);
    // The poppies keep their red: painted after the toning, far ones first.
    Prng rng(kPoppySeed);
    std::vector<Point> flowers;
    for (int i = 0; i < 140; ++i) {
        const float t = rng.Unit();
        // Squaring t crowds the flowers towards the horizon: t = 0.5 gives row 136.5, so about
        // half of them stand above it.
        flowers.push_back({rng.Range(-10, 330), horizon + 4 + (kH - horizon) * t * t});
    }
    std::sort(flowers.begin(), flowers.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
    for (const Point& f : flowers) {
        // Depth is worked out again from the row, as only the position was stored. It runs from
        // about 0.04 to 1.04, which gives radii from about 1.5 to 9.
        const float t = (f.y - horizon) / (kH - horizon), r = 1.2f + 7.5f * t;
        Coverage stem(kW, kH), petals(kW, kH), heart(kW, kH);
        // The lower limit of 0.8 keeps the stems of the far flowers from vanishing.
        FillStroke(stem, {f.x, f.y}, {f.x + r * 0.3f, f.y + r * 2.5f}, std::max(0.8f, r * 0.18f));
        FillEllipse(petals, f.x, f.y, r, r * 0.72f, 0.2f);
        FillDisc(heart, f.x, f.y - r * 0.1f, r * 0.28f);
        canvas.Paint(stem, 0, 0, MakeRgb(0x2A3620));
        canvas.PaintWith(petals, 0, 0, [&](int x, int y) {
            // Distance from the centre in units of the radius: the petals go from dark red inside
            // to bright red at the edge, and far flowers are dimmer as a whole.
            const float d = std::sqrt((x - f.x) * (x - f.x) + (y - f.y) * (y - f.y)) / r;
            return Mix(MakeRgb(0x8A0E10), MakeRgb(0xD83020), Clamp01(d)) * (0.55f + 0.45f * t);
        });
        canvas.Paint(heart, 0, 0, MakeRgb(0x140C0C));
    }
    // Tone has already darkened the edges of the background; this second pass also takes in the
    // flowers.
    canvas.Vignette(0.5f);
}

}  // namespace

// Numbers 1 to 3 pick their picture, and any other number gives the poppies.
void DrawWar(Image& image, int number)
{
    Canvas canvas(kW, kH);
    switch (number) {
    case 1: RuinedCity(canvas); break;
    case 2: WireField(canvas); break;
    case 3: Searchlights(canvas); break;
    default: Poppies(canvas); break;
    }
    canvas.ToImage(image);
}
