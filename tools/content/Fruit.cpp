// Fruit: the tall fruit picture of the tutti part and the red drink in its tall glass.
#include "Canvas.h"
#include "Generators.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Random seeds, one per use: the same seed gives the same picture on every run.
constexpr uint32_t kLemonPeelSeed = 5;
constexpr uint32_t kTuttiLayoutSeed = 301;   // where each fruit lies
constexpr uint32_t kBarLightsSeed = 401;     // Bloody Mary: the lights behind the bar
constexpr uint32_t kCounterGrainSeed = 402;  // the counter's wood
constexpr uint32_t kJuicePulpSeed = 403;     // the drink's pulp

constexpr float kTau = 6.2831853f;

// Lit like a ball from the upper left: a base colour with a soft shadow side and a highlight.
Rgb BallShade(Rgb base, float nx, float ny, float shine)
{
    // Recovers the height of a unit sphere over (nx, ny). Callers clamp the two separately, so
    // together they may pass the unit circle; max keeps the root real.
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    // y grows downwards, so the negative weights put the light at the upper left. At the centre
    // lambert is 0.70.
    const float lambert = Clamp01(-0.45f * nx - 0.55f * ny + 0.70f * nz);
    // The power of 24 keeps the highlight small: a dot product of 0.9 leaves about 0.08.
    const float spec = std::pow(Clamp01(-0.3f * nx - 0.4f * ny + 0.87f * nz), 24.0f) * shine;
    // The shade factor runs from 0.5 to 1.12, so channels may pass 255 here. ToImage clamps them
    // at the end.
    return base * (0.5f + 0.62f * lambert) + MakeRgb(0xFFFFF4) * spec;
}

// Fills an ellipse and shades each covered pixel by its position relative to the radii, so a
// flattened fruit is still lit like a full ball. dimples is the largest share of colour the noise
// may remove: 0.1 darkens by at most 10 %. At 0 the noise is skipped and seed has no effect.
void PaintBall(Canvas& canvas, float cx, float cy, float rx, float ry, Rgb base, float shine, uint32_t seed,
               float dimples = 0.0f)
{
    Coverage cover(canvas.width, canvas.height);
    FillEllipse(cover, cx, cy, rx, ry, 0);
    canvas.PaintWith(cover, 0, 0, [&](int x, int y) {
        const float nx = (x + 0.5f - cx) / rx, ny = (y + 0.5f - cy) / ry;
        const float texture = dimples > 0 ? 1.0f - dimples * LatticeNoise(x * 0.7f, y * 0.7f, seed) : 1.0f;
        // Soft rim pixels have centres slightly outside the ellipse, hence the clamps.
        return BallShade(base * texture, std::clamp(nx, -1.0f, 1.0f), std::clamp(ny, -1.0f, 1.0f), shine);
    });
}

// (x, y) is the leaf's attached end. The ellipse is centred half a length along angle, so the leaf
// grows away from that point; negative angles point upwards because y grows downwards.
void PaintLeaf(Canvas& canvas, float x, float y, float length, float angle)
{
    Coverage leaf(canvas.width, canvas.height);
    FillEllipse(leaf, x + std::cos(angle) * length * 0.5f, y + std::sin(angle) * length * 0.5f, length * 0.5f,
                length * 0.2f, angle);
    canvas.PaintWith(leaf, 0, 0, [&](int px, int py) {
        // The signed distance from the midrib splits the leaf into a light and a dark half. At
        // angle 0 it is py - y, so the upper half is light.
        const float across = -(px - x) * std::sin(angle) + (py - y) * std::cos(angle);
        return across < 0 ? MakeRgb(0x58A838) : MakeRgb(0x3A8028);
    });
}

void DropShadow(Canvas& canvas, float cx, float cy, float radius)
{
    Coverage shadow(canvas.width, canvas.height);
    // The offset to the lower right matches the upper-left light of BallShade.
    FillDisc(shadow, cx + radius * 0.18f, cy + radius * 0.24f, radius);
    shadow.Blur(5, 2);
    canvas.Paint(shadow, 0, 0, MakeRgb(0x301028), 0.45f);
}

// Layers go from the outside in: rind, pith, then ten segments. The segments stop at 0.84 r and
// the pith at 0.9 r, so a pale ring stays visible. turn rotates the segments in radians.
void OrangeSlice(Canvas& canvas, float cx, float cy, float r, float turn)
{
    Coverage rind(canvas.width, canvas.height), pith(canvas.width, canvas.height);
    FillDisc(rind, cx, cy, r);
    FillDisc(pith, cx, cy, r * 0.9f);
    canvas.Paint(rind, 0, 0, MakeRgb(0xF08818));
    canvas.Paint(pith, 0, 0, MakeRgb(0xFFF0C8));
    for (int s = 0; s < 10; ++s) {
        // Each segment spans 36 degrees less 0.05 radians per side, which leaves a strip of pith
        // between neighbours.
        const float a0 = turn + kTau * s / 10.0f + 0.05f, a1 = turn + kTau * (s + 1) / 10.0f - 0.05f;
        // The inner corner sits 0.1 r from the centre along the segment's middle, so the tips
        // don't meet and some pith shows there.
        std::vector<Point> wedge = {
            {cx + std::cos((a0 + a1) * 0.5f) * r * 0.1f, cy + std::sin((a0 + a1) * 0.5f) * r * 0.1f}};
        for (int k = 0; k <= 6; ++k) {
            const float a = a0 + (a1 - a0) * k / 6.0f;
            wedge.push_back({cx + std::cos(a) * r * 0.84f, cy + std::sin(a) * r * 0.84f});
        }
        Coverage segment(canvas.width, canvas.height);
        FillPolygon(segment, wedge);
        canvas.PaintWith(segment, 0, 0, [&](int x, int y) {
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
            // Ripples by distance, skewed by x, suggest juice cells. The mix weight below stays
            // under 1 inside a segment, at most about 0.5 + 0.25.
            const float juice = 0.5f + 0.5f * std::sin(d * 40.0f + x * 0.3f);
            return Mix(MakeRgb(0xF89828), MakeRgb(0xFFC050), juice * 0.5f + d * 0.3f);
        });
    }
}

// Draws a pale core, green flesh with rays and a ring of seeds. It takes 68 numbers from rng
// whatever the size or position, so resizing a slice doesn't disturb what later fruit receive.
void KiwiSlice(Canvas& canvas, float cx, float cy, float r, Prng& rng)
{
    Coverage skin(canvas.width, canvas.height), flesh(canvas.width, canvas.height);
    FillEllipse(skin, cx, cy, r, r * 0.9f, 0);
    FillEllipse(flesh, cx, cy, r * 0.92f, r * 0.82f, 0);
    canvas.Paint(skin, 0, 0, MakeRgb(0x7A5A30));
    canvas.PaintWith(flesh, 0, 0, [&](int x, int y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
        // Gives 36 light rays around the centre, which vary the brightness between 0.84 and 1.
        const float ray = 0.5f + 0.5f * std::sin(std::atan2(y - cy, x - cx) * 36.0f);
        return Mix(MakeRgb(0xF0F4C8), MakeRgb(0x78B828), SmoothStep(0.18f, 0.5f, d)) * (0.92f + 0.08f * ray);
    });
    Coverage seeds(canvas.width, canvas.height);
    for (int i = 0; i < 34; ++i) {
        // Seeds are about 0.185 radians apart and the jitter is at most 0.05, so they can't change
        // places. The angle is drawn before the distance.
        const float a = kTau * i / 34.0f + rng.Range(-0.05f, 0.05f), d = r * rng.Range(0.36f, 0.5f);
        FillEllipse(seeds, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.9f, r * 0.06f, r * 0.028f, a);
    }
    canvas.Paint(seeds, 0, 0, MakeRgb(0x181008));
}

void Strawberry(Canvas& canvas, float cx, float cy, float r, Prng& rng)
{
    Coverage berry(canvas.width, canvas.height);
    std::vector<Point> shape;
    for (int k = 0; k < 48; ++k) {  // a rounded top narrowing to a point
        const float a = kTau * k / 48.0f;
        const float s = std::sin(a), c = std::cos(a);
        // Positive s is the lower half, where the width shrinks. At 45 degrees down s * s is 0.5
        // and narrowing 0.775, so the point lies 0.55 r sideways and 0.88 r down.
        const float narrowing = s > 0 ? 1.0f - 0.45f * s * s : 1.0f;
        shape.push_back({cx + c * r * narrowing, cy + (s > 0 ? s * r * 1.25f : s * r * 0.8f)});
    }
    FillPolygon(berry, shape);
    canvas.PaintWith(berry, 0, 0, [&](int x, int y) {
        // The outline reaches 0.8 r up and 1.25 r down, so the shading is centred 0.2 r below cy
        // to fit the berry's real middle.
        return BallShade(MakeRgb(0xE01828), std::clamp((x - cx) / r, -1.0f, 1.0f),
                         std::clamp((y - cy - r * 0.2f) / (r * 1.1f), -1.0f, 1.0f), 0.7f);
    });
    Coverage seeds(canvas.width, canvas.height);
    for (float sy = cy - r * 0.6f; sy < cy + r * 1.1f; sy += r * 0.22f)
        for (float sx = cx - r; sx < cx + r; sx += r * 0.24f) {
            // Rows with an odd truncated number shift by 0.12 r, half the column spacing. The
            // jitter is drawn before the test below, so rejected positions use up a number too.
            const float px = sx + rng.Range(-1, 1) + (int((sy - cy) / (r * 0.22f)) % 2) * r * 0.12f;
            // Requires full berry here and 3 pixels lower, which keeps seeds off the rim. At
            // returns 0 outside the map, so positions beyond the canvas fail as well.
            if (berry.At(int(px), int(sy)) > 0.99f && berry.At(int(px), int(sy + 3)) > 0.99f)
                FillEllipse(seeds, px, sy, r * 0.035f + 0.5f, r * 0.06f + 0.5f, 0);
        }
    canvas.Paint(seeds, 0, 0, MakeRgb(0xF8E060));
    // Six leaves fan out around straight up, from -1.375 to +1.375 radians. They come last to
    // cover the berry's top.
    for (int k = 0; k < 6; ++k) PaintLeaf(canvas, cx, cy - r * 0.7f, r * 0.7f, -kTau / 4 + (k - 2.5f) * 0.55f);
}

// Draws two stems that lead to one point, a leaf there, and then the balls. The stems start inside
// the balls' outlines, so painting the balls last hides the lower ends.
void Cherries(Canvas& canvas, float cx, float cy, float r)
{
    Coverage stems(canvas.width, canvas.height);
    const Point top = {cx + r * 0.3f, cy - r * 2.4f};
    for (int side = -1; side <= 1; side += 2) {
        Point previous = {cx + side * r * 1.05f, cy - r * 0.6f};
        for (int k = 1; k <= 10; ++k) {
            const float u = k / 10.0f;
            // x moves a tenth of the way per step plus a small outward push, and the pushes add up
            // to bow the stem, about 2.6 pixels in total. y is computed straight from u.
            const Point p = {previous.x + (top.x - (cx + side * r * 1.05f)) / 10.0f + side * std::sin(u * 3.1f) * 0.4f,
                             cy - r * 0.6f + (top.y - cy + r * 0.6f) * u};
            FillStroke(stems, previous, p, 2.2f);
            previous = p;
        }
    }
    canvas.Paint(stems, 0, 0, MakeRgb(0x5A6A20));
    PaintLeaf(canvas, top.x, top.y, r * 1.6f, -0.4f);
    PaintBall(canvas, cx - r * 1.05f, cy, r, r, MakeRgb(0xB00818), 1.0f, 0);
    PaintBall(canvas, cx + r * 1.05f, cy + r * 0.25f, r, r, MakeRgb(0xA00614), 1.0f, 0);
}

// Paints stem and leaf first, then 14 balls from the top row down, so lower grapes overlap upper
// ones and hide the stem's end.
void Grapes(Canvas& canvas, float cx, float cy, float r)
{
    Coverage stem(canvas.width, canvas.height);
    FillStroke(stem, {cx, cy - r * 1.2f}, {cx + r * 0.3f, cy - r * 2.4f}, 3);
    canvas.Paint(stem, 0, 0, MakeRgb(0x6A5020));
    PaintLeaf(canvas, cx + r * 0.2f, cy - r * 2.0f, r * 2.0f, -0.3f);
    const float g = r * 0.42f;
    const int rows[5] = {4, 4, 3, 2, 1};
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < rows[row]; ++i) {
            // Subtracting (count - 1) / 2 centres a row: four grapes sit at -1.5, -0.5, 0.5 and
            // 1.5 steps. Steps of 1.7 g and 1.5 g are below the diameter, so neighbours overlap.
            const float x = cx + (i - (rows[row] - 1) * 0.5f) * g * 1.7f, y = cy - r + row * g * 1.5f;
            PaintBall(canvas, x, y, g, g * 1.08f, MakeRgb(0x6A2870), 0.8f, 0);
        }
}

void Lemon(Canvas& canvas, float cx, float cy, float r, float angle)
{
    Coverage tips(canvas.width, canvas.height);
    // A long thin ellipse beneath the body shows as two tips, each 0.2 r beyond the body's end.
    FillEllipse(tips, cx, cy, r * 1.25f, r * 0.3f, angle);
    canvas.Paint(tips, 0, 0, MakeRgb(0xD8C020));
    Coverage body(canvas.width, canvas.height);
    FillEllipse(body, cx, cy, r * 1.05f, r * 0.78f, angle);
    const float c = std::cos(angle), s = std::sin(angle);
    canvas.PaintWith(body, 0, 0, [&](int x, int y) {
        const float u = ((x - cx) * c + (y - cy) * s) / (r * 1.05f), v = (-(x - cx) * s + (y - cy) * c) / (r * 0.78f);
        // u and v are measured along the tilted lemon, then turned back to the canvas axes.
        // Without this the highlight would rotate with the fruit instead of staying at the upper
        // left.
        const float nx = u * c - v * s, ny = u * s + v * c;
        return BallShade(MakeRgb(0xF4E040) * (1.0f - 0.12f * LatticeNoise(x * 0.8f, y * 0.8f, kLemonPeelSeed)),
                         std::clamp(nx, -1.0f, 1.0f), std::clamp(ny, -1.0f, 1.0f), 0.6f);
    });
}

void Watermelon(Canvas& canvas, float cx, float cy, float r, Prng& rng)
{
    // Angles from 0 to half a turn trace the lower half, since y grows downwards. The polygon
    // closes itself along the flat cut at cy, which the nested layers share.
    auto halfDisc = [&](float radius) {
        std::vector<Point> shape;
        for (int k = 0; k <= 24; ++k) {
            const float a = kTau * 0.5f * k / 24.0f;
            shape.push_back({cx + std::cos(a) * radius, cy + std::sin(a) * radius * 0.9f});
        }
        Coverage cover(canvas.width, canvas.height);
        FillPolygon(cover, shape);
        return cover;
    };
    canvas.PaintWith(halfDisc(r), 0, 0, [&](int x, int) {
        // (x - cx) / (r * 0.18) lies within about ±5.6. Adding 20 keeps it positive, because
        // truncation towards zero would otherwise make the middle stripe twice as wide.
        return (int((x - cx) / (r * 0.18f) + 20) % 2) ? MakeRgb(0x2A7428) : MakeRgb(0x3C9034);
    });
    canvas.Paint(halfDisc(r * 0.9f), 0, 0, MakeRgb(0xE8F0C8));
    canvas.PaintWith(halfDisc(r * 0.84f), 0, 0, [&](int x, int y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
        return Mix(MakeRgb(0xFF5068), MakeRgb(0xE82848), d);
    });
    Coverage seeds(canvas.width, canvas.height);
    for (int i = 0; i < 9; ++i) {
        // The half step puts the seeds at 10, 30 … 170 degrees, clear of the cut. The distance
        // stays well within the flesh's 0.84 r.
        const float a = kTau * 0.5f * (i + 0.5f) / 9.0f, d = r * rng.Range(0.45f, 0.62f);
        FillEllipse(seeds, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.9f, r * 0.07f, r * 0.035f, a);
    }
    canvas.Paint(seeds, 0, 0, MakeRgb(0x1A0A08));
}

void Apple(Canvas& canvas, float cx, float cy, float r, bool green)
{
    // The body is slightly flatter than wide, with up to 10 % noise on the peel. The stem and leaf
    // follow, since they start on top of it.
    PaintBall(canvas, cx, cy, r, r * 0.92f, green ? MakeRgb(0x8CC830) : MakeRgb(0xD02828), 0.9f, 3, 0.1f);
    Coverage stem(canvas.width, canvas.height);
    FillStroke(stem, {cx, cy - r * 0.7f}, {cx + r * 0.15f, cy - r * 1.2f}, 2.5f);
    canvas.Paint(stem, 0, 0, MakeRgb(0x5A3A18));
    PaintLeaf(canvas, cx + r * 0.12f, cy - r * 1.0f, r * 0.8f, -0.5f);
}

void WholeOrange(Canvas& canvas, float cx, float cy, float r)
{
    PaintBall(canvas, cx, cy, r, r, MakeRgb(0xFF9820), 0.5f, 11, 0.1f);
    // The leaf starts just inside the upper rim, so it looks attached.
    PaintLeaf(canvas, cx, cy - r * 0.85f, r * 0.9f, -0.9f);
}

}  // namespace

void DrawTutti(Image& image)
{
    Canvas canvas(320, 800);
    const Rgb stops[5] = {MakeRgb(0xFFD8E8), MakeRgb(0xFFE8B0), MakeRgb(0xE8F8C0), MakeRgb(0xC8F0F0),
                          MakeRgb(0xE8D0F8)};
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 320; ++x) {
            // Five stops make four bands of 200 rows. Row 300 gives t = 1.5, so it lies halfway
            // between stops 1 and 2. The min keeps i + 1 inside the array.
            const float t = float(y) / 200.0f;
            const int i = std::min(3, int(t));
            Rgb c = Mix(stops[i], stops[i + 1], SmoothStep(0, 1, t - float(i)));
            // x + y is constant along a diagonal, so this gives slanting stripes about 105 pixels
            // apart that dim the background by up to 10 %.
            const float stripe = 0.5f + 0.5f * std::sin((x + y) * 0.06f);
            canvas.At(x, y) = c * (0.9f + 0.1f * stripe);
        }
    // One stream serves the layout and then the fruits' own details. An extra or missing draw
    // anywhere changes everything drawn from it afterwards.
    Prng rng(kTuttiLayoutSeed);
    struct Placed {
        float x, y, r;
        int kind;
    };
    // The layout is complete before anything is painted, because the shadows need every position
    // first.
    std::vector<Placed> fruit;
    // Rows are 58 pixels apart, each with its own random start and gaps of 85 to 120 pixels. The
    // braces of Placed evaluate left to right, so x, y, r and kind are drawn in that order.
    for (float y = 30; y < 800; y += 58)
        for (float x = 30 + rng.Range(0, 40); x < 320; x += rng.Range(85, 120))
            fruit.push_back({x + rng.Range(-10, 10), y + rng.Range(-14, 14), rng.Range(24, 40), int(rng.Next() % 9)});
    // All shadows go under all fruit; painting them in pairs would cast shadows onto fruit already
    // finished.
    for (const Placed& f : fruit) DropShadow(canvas, f.x, f.y, f.r);
    for (const Placed& f : fruit) {
        // The radii are scaled because the shapes extend differently from their r. Cherries reach
        // 2.05 r sideways, hence 0.45, and the watermelon hangs below its centre, hence the shift
        // up. The order of cases fixes which fruit each kind means.
        switch (f.kind) {
        case 0: OrangeSlice(canvas, f.x, f.y, f.r, rng.Range(0, kTau)); break;
        case 1: KiwiSlice(canvas, f.x, f.y, f.r, rng); break;
        case 2: Strawberry(canvas, f.x, f.y, f.r * 0.8f, rng); break;
        case 3: Cherries(canvas, f.x, f.y + f.r * 0.3f, f.r * 0.45f); break;
        case 4: Grapes(canvas, f.x, f.y + f.r * 0.2f, f.r * 0.75f); break;
        case 5: Lemon(canvas, f.x, f.y, f.r * 0.8f, rng.Range(-0.6f, 0.6f)); break;
        case 6: Watermelon(canvas, f.x, f.y - f.r * 0.3f, f.r * 1.1f, rng); break;
        case 7: Apple(canvas, f.x, f.y, f.r * 0.8f, rng.Unit() < 0.5f); break;
        default: WholeOrange(canvas, f.x, f.y, f.r * 0.8f); break;
        }
    }
    canvas.ToImage(image);
}

// Paints from back to front: lights, counter, reflection, celery, glass with the drink, then ice,
// bubbles, drops, rim and lemon. Later layers rely on covering or tinting earlier ones, so the
// order matters.
void DrawBloodyMary(Image& image)
{
    constexpr int kW = 320, kH = 420;
    Canvas canvas(kW, kH);
    // A dark bar with blurred lights behind, a wooden counter in front.
    canvas.VerticalGradient(MakeRgb(0x140C10), MakeRgb(0x2A1810));
    // The same stream later sizes the celery leaves and places bubbles and drops, so changing the
    // number of lights would alter those too.
    Prng rng(kBarLightsSeed);
    for (int i = 0; i < 26; ++i) {
        Coverage light(kW, kH);
        const float x = rng.Range(0, kW), y = rng.Range(0, 330), r = rng.Range(6, 20);
        FillDisc(light, x, y, r);
        const Rgb colours[4] = {MakeRgb(0xF0A040), MakeRgb(0xD04060), MakeRgb(0x60A0D0), MakeRgb(0xF0D080)};
        canvas.Paint(light, 0, 0, colours[i % 4], rng.Range(0.12f, 0.35f));
    }
    // Blurs only what exists so far. Done later, it would soften the counter and the glass as
    // well.
    canvas.Blur(3, 2);
    constexpr int kCounter = 372;
    for (int y = kCounter; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // x is divided by 40 and y by 4, so the noise is stretched tenfold along the counter
            // and bends the sine's lines into grain. The first row is brightened as the front
            // edge.
            const float grain =
                0.5f + 0.5f * std::sin(y * 0.9f + 6.0f * FractalNoise(x / 40.0f, y / 4.0f, 3, kCounterGrainSeed));
            canvas.At(x, y) = Mix(MakeRgb(0x4A2814), MakeRgb(0x6A3C1C), grain) * (y == kCounter ? 1.4f : 1.0f);
        }
    // The glass: slightly tapered, rim at 70, base resting on the counter.
    const float cx = 160, top = 70, bottom = 376, halfTop = 58, halfBottom = 50;
    // Half the glass's width at height y, linear between rim and base: 58 at 70, 54 at 223, 50 at
    // 376. The drink's surface, bubbles and drops use it to stay inside the walls.
    auto halfWidth = [&](float y) { return halfTop + (halfBottom - halfTop) * (y - top) / (bottom - top); };
    // Its reflection on the counter.
    for (int y = kCounter + 1; y < kH; ++y)
        for (int x = int(cx - halfBottom); x < int(cx + halfBottom); ++x)
            canvas.At(x, y) = Mix(canvas.At(x, y), MakeRgb(0x801018), 0.35f * (1.0f - float(y - kCounter) / 48.0f));
    // The celery stalk, behind the front wall, leaning out over the rim.
    Coverage celery(kW, kH);
    // The stalk starts at y = 300, below the drink's surface. The opaque juice painted later
    // covers that part, so only the piece above it remains visible.
    FillStroke(celery, {cx - 10, 300}, {cx - 62, 14}, 13);
    canvas.PaintWith(celery, 0, 0, [](int x, int) { return (x % 4 == 0) ? MakeRgb(0x78A838) : MakeRgb(0x98C850); });
    for (int k = 0; k < 5; ++k) PaintLeaf(canvas, cx - 60, 18, rng.Range(18, 30), -2.2f + k * 0.45f);
    const float liquidTop = 112;
    for (int y = int(top); y < int(bottom); ++y) {
        const float hw = halfWidth(float(y));
        for (int x = int(cx - hw); x <= int(cx + hw); ++x) {
            const float u = (x + 0.5f - cx) / hw;  // -1 … 1 across the glass
            // Whole-pixel bounds can put a centre just past the wall, where the root below would
            // have a negative argument.
            if (std::fabs(u) > 1.0f) continue;
            Rgb& c = canvas.At(x, y);
            // 1 in the middle and 0 at the walls, like the depth of a round glass, so the drink is
            // brightest at the centre.
            const float curve = std::sqrt(1.0f - u * u);
            // Three zones by height: empty glass above 112, juice down to 361, and the base from
            // 362. The juice replaces the background while the other two tint it.
            if (y >= liquidTop && y < bottom - 14) {
                const float pulp = FractalNoise(x / 9.0f, y / 9.0f, 3, kJuicePulpSeed);
                Rgb juice = Mix(MakeRgb(0x580610), MakeRgb(0xC81C24), curve * (0.7f + 0.3f * pulp));
                // A warm vertical glow centred at u = -0.45 that fades to nothing a sixth of the
                // half-width to either side.
                juice =
                    juice + MakeRgb(0xFF8060) * (std::pow(Clamp01(1.0f - std::fabs(u + 0.45f) * 6.0f), 2.0f) * 0.35f);
                c = juice;
            } else if (y >= bottom - 14) {  // the thick base of the glass
                c = Mix(c, MakeRgb(0xE0C8C0), 0.25f + 0.25f * curve);
            } else {
                c = Mix(c, MakeRgb(0xF0F0F8), 0.08f);  // empty glass above the drink
            }
            // The high power confines the light to the walls: u = 0.9 gives 0.28, u = 0.5 almost
            // nothing.
            const float edge = std::pow(std::fabs(u), 12.0f);  // the walls catch the light
            c = c + MakeRgb(0xFFF4F0) * (edge * 0.55f);
            // Two bell-shaped reflections run down the glass: a full one at u = -0.62 and a
            // narrower one of half strength at 0.7.
            const float streak =
                std::exp(-std::pow((u + 0.62f) / 0.07f, 2.0f)) + 0.5f * std::exp(-std::pow((u - 0.7f) / 0.04f, 2.0f));
            c = c + MakeRgb(0xFFFFFF) * (streak * 0.45f);
        }
    }
    // Surface of the drink, ice cubes, bubbles and drops of condensation.
    Coverage surface(kW, kH);
    // A flat ellipse hides the straight upper edge of the juice and makes the surface look round.
    // It is 1 pixel narrower than the glass on each side.
    FillEllipse(surface, cx, liquidTop, halfWidth(liquidTop) - 1, 6, 0);
    canvas.Paint(surface, 0, 0, MakeRgb(0xD83838), 0.9f);
    for (int i = 0; i < 3; ++i) {
        Coverage ice(kW, kH);
        const float x = cx - 30 + i * 28.0f, y = liquidTop + 4 + (i % 2) * 8.0f;
        // The uneven corners tilt the cube. Opacity 0.55 lets the drink show through, and the
        // stroke along the upper edge adds the glint.
        FillPolygon(ice, {{x - 12, y - 10}, {x + 12, y - 13}, {x + 14, y + 10}, {x - 10, y + 12}});
        canvas.Paint(ice, 0, 0, MakeRgb(0xF0C0C0), 0.55f);
        Coverage glint(kW, kH);
        FillStroke(glint, {x - 10, y - 9}, {x + 10, y - 12}, 1.5f);
        canvas.Paint(glint, 0, 0, MakeRgb(0xFFFFFF), 0.8f);
    }
    for (int i = 0; i < 40; ++i) {
        Coverage bubble(kW, kH);
        // hw depends on y, so the height is drawn first and x follows from it. The factor 0.85
        // keeps bubbles away from the walls.
        const float y = rng.Range(liquidTop + 20, bottom - 20), hw = halfWidth(y) * 0.85f;
        // One draw per statement: the order of a call's arguments is the compiler's choice. The radius is
        // drawn before the position, as the archive has always had it.
        const float radius = rng.Range(0.6f, 1.6f);
        const float x = cx + rng.Range(-hw, hw);
        FillDisc(bubble, x, y, radius);
        canvas.Paint(bubble, 0, 0, MakeRgb(0xFFB0A0), 0.6f);
    }
    for (int i = 0; i < 60; ++i) {
        Coverage drop(kW, kH);
        // Drops begin 50 pixels below the rim and may come nearer the walls than bubbles, up to
        // 0.95 of the half-width, as they sit on the outside.
        const float y = rng.Range(top + 50, bottom - 20), hw = halfWidth(y);
        const float x = cx + hw * rng.Range(-0.95f, 0.95f);
        const float ry = rng.Range(1.2f, 2.4f);  // drawn before rx, as the archive has always had it
        const float rx = rng.Range(0.8f, 1.8f);
        FillEllipse(drop, x, y, rx, ry, 0);
        canvas.Paint(drop, 0, 0, MakeRgb(0xFFE8E0), 0.55f);
    }
    // The rim and a slice of lemon on it.
    Coverage rim(kW, kH), rimInner(kW, kH);
    FillEllipse(rim, cx, top, halfTop + 1, 7, 0);
    FillEllipse(rimInner, cx, top, halfTop - 2, 5, 0);
    // Subtracting the inner ellipse leaves a ring about 3 pixels wide at the sides and 2 at front
    // and back. The max keeps coverage from going negative.
    for (size_t i = 0; i < rim.value.size(); ++i) rim.value[i] = std::max(0.0f, rim.value[i] - rimInner.value[i]);
    canvas.Paint(rim, 0, 0, MakeRgb(0xF8F0F0), 0.85f);
    Coverage lemon(kW, kH), pulp(kW, kH);
    FillDisc(lemon, cx + halfTop - 4, top - 6, 22);
    FillDisc(pulp, cx + halfTop - 4, top - 6, 19);
    canvas.Paint(lemon, 0, 0, MakeRgb(0xE8D020));
    canvas.PaintWith(pulp, 0, 0, [&](int x, int y) {
        const float a = std::atan2(y - (top - 6), x - (cx + halfTop - 4));
        // The absolute sine reaches 0 eight times around the circle, which marks eight pale
        // dividing lines. Multiplying by 3 and clamping keeps them thin, as the full colour is
        // reached at a sine of one third.
        const float segment = std::fabs(std::sin(a * 4.0f));
        return Mix(MakeRgb(0xFFF8C0), MakeRgb(0xF8E860), Clamp01(segment * 3.0f));
    });
    // Comes after all painting so that it darkens the whole scene evenly: corners keep 0.6 of
    // their light.
    canvas.Vignette(0.4f);
    canvas.ToImage(image);
}
