// Canvas: noise, coverage shapes, blurs and the conversion into an Image.
#include "Canvas.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// Mixes one lattice point and a seed into 32 well-scattered bits. The work is in unsigned
// arithmetic, so overflow wraps and negative coordinates are valid input. Changing a constant or a
// shift changes the noise in each picture that uses it.
uint32_t HashPoint(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed ^ (uint32_t(x) * 0x8DA6B343u) ^ (uint32_t(y) * 0xD8163841u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float HashUnit(int32_t x, int32_t y, uint32_t seed)
{
    // A float holds 24-bit integers exactly, hence the shift by 8. Dividing by 2^24 - 1 makes the
    // largest value exactly 1, so both ends of [0, 1] can occur.
    return float(HashPoint(x, y, seed) >> 8) / 16777215.0f;
}

// One pass of a box blur along a line of n values spaced by step, edges clamped.
void BoxLine(float* line, int n, int step, int radius, std::vector<float>& tmp)
{
    // tmp is scratch space lent by the caller, so a plane's lines share one allocation. n must be
    // at least 1, or the clamps below have no valid range.
    tmp.resize(size_t(n));
    const float scale = 1.0f / float(2 * radius + 1);
    float sum = 0;
    // The window for element 0 reaches past the start, where the first value stands in. With
    // values 3, 6, 9 and radius 1 the sum is 3 + 3 + 6 = 12, giving 4.
    for (int i = -radius; i <= radius; ++i) sum += line[size_t(std::clamp(i, 0, n - 1)) * step];
    for (int i = 0; i < n; ++i) {
        tmp[size_t(i)] = sum * scale;
        // Slides the window by one: the next value enters, the oldest leaves, so the cost doesn't
        // grow with the radius. In the same example 12 + 9 - 3 = 18 gives 6, then 18 + 9 - 3 = 24
        // gives 8. Results wait in tmp because the leaving values must still be the unblurred
        // ones.
        sum += line[size_t(std::min(i + radius + 1, n - 1)) * step] - line[size_t(std::max(i - radius, 0)) * step];
    }
    for (int i = 0; i < n; ++i) line[size_t(i) * step] = tmp[size_t(i)];
}

// Blurs rows, then columns, which equals a square box at far less cost. Repeated passes approach a
// Gaussian and widen the reach: radius 5 in 2 passes spreads a value 10 pixels each way. stride is
// the distance in floats between neighbours in a row.
void BlurPlane(float* plane, int w, int h, int stride, int radius, int passes)
{
    std::vector<float> tmp;
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < h; ++y) BoxLine(plane + size_t(y) * w * stride, w, stride, radius, tmp);
        for (int x = 0; x < w; ++x) BoxLine(plane + size_t(x) * stride, h, w * stride, radius, tmp);
    }
}

// Coverage of a pixel from a signed distance in pixels (negative inside).
float EdgeCoverage(float distance)
{
    // A pixel centre on the edge gets 0.5, half a pixel inside gets 1, half a pixel outside gets
    // 0.
    return Clamp01(0.5f - distance);
}

// Keeps the larger coverage instead of adding, so overlapping shapes in one map form a union
// without dense seams: 0.6 over 0.4 stays 0.6. Ref checks no bounds, so callers clip first.
void Merge(Coverage& cover, int x, int y, float a)
{
    float& v = cover.Ref(x, y);
    if (a > v) v = a;
}

}  // namespace

float LatticeNoise(float x, float y, uint32_t seed)
{
    // floor, not truncation, so cells stay the same size below zero: x = -0.25 lies in cell -1 at
    // offset 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    float tx = x - fx, ty = y - fy;
    // The easing has zero slope at 0 and 1, which hides creases at cell borders. An offset of 0.25
    // becomes 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = HashUnit(ix, iy, seed), b = HashUnit(ix + 1, iy, seed);
    const float c = HashUnit(ix, iy + 1, seed), d = HashUnit(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float FractalNoise(float x, float y, int octaves, uint32_t seed)
{
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, so the layers don't repeat one pattern at different
        // scales.
        sum += LatticeNoise(x, y, seed + uint32_t(i) * 1013u) * weight;
        total += weight;
        // Slightly more than doubling keeps the octaves' lattice lines from coinciding regularly.
        x *= 2.03f;
        y *= 2.03f;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, and the division restores the full range.
    // octaves must be at least 1, or this is 0 / 0.
    return sum / total;
}

void Coverage::Blur(int radius, int passes)
{
    // A radius of 0 means no blur, and an empty map has no line that BoxLine could clamp into.
    if (radius > 0 && width > 0 && height > 0) BlurPlane(value.data(), width, height, 1, radius, passes);
}

void Coverage::Dilate(int radius)
{
    // A square's maximum is the maximum of its rows' maxima, so two one-dimensional passes
    // suffice. The second reads row while writing value; working in place would let grown values
    // grow again.
    std::vector<float> row(value.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float m = 0;
            for (int i = std::max(0, x - radius); i <= std::min(width - 1, x + radius); ++i)
                m = std::max(m, value[size_t(y) * width + i]);
            row[size_t(y) * width + x] = m;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float m = 0;
            for (int j = std::max(0, y - radius); j <= std::min(height - 1, y + radius); ++j)
                m = std::max(m, row[size_t(j) * width + x]);
            value[size_t(y) * width + x] = m;
        }
}

Canvas::Canvas(int w, int h) : width(w), height(h), pixel(size_t(w) * size_t(h)) { }

void Canvas::Fill(Rgb colour)
{
    std::fill(pixel.begin(), pixel.end(), colour);
}

void Canvas::VerticalGradient(Rgb top, Rgb bottom)
{
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes the last row exactly bottom. A single row takes top.
        const Rgb c = Mix(top, bottom, height > 1 ? float(y) / float(height - 1) : 0.0f);
        std::fill(pixel.begin() + ptrdiff_t(y) * width, pixel.begin() + ptrdiff_t(y + 1) * width, c);
    }
}

void Canvas::Paint(const Coverage& cover, int ox, int oy, Rgb colour, float opacity)
{
    PaintWith(
        cover, ox, oy, [colour](int, int) { return colour; }, opacity);
}

void Canvas::Blur(int radius, int passes)
{
    if (radius <= 0) return;
    // Walks the pixels as a flat float array, so Rgb must stay three floats in r, g, b order;
    // another member would break the factor 3.
    float* base = &pixel[0].r;
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<float> plane(pixel.size());
        for (size_t i = 0; i < pixel.size(); ++i) plane[i] = base[i * 3 + size_t(channel)];
        BlurPlane(plane.data(), width, height, 1, radius, passes);
        for (size_t i = 0; i < pixel.size(); ++i) base[i * 3 + size_t(channel)] = plane[i];
    }
}

void Canvas::Vignette(float strength)
{
    const float cx = (width - 1) * 0.5f, cy = (height - 1) * 0.5f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = (x - cx) / cx, dy = (y - cy) / cy;
            // Each axis contributes up to 1, so d is 1 in the corners and 0.5 at the middle of a
            // side. Squared, strength 0.4 leaves 0.6 of the light in the corners and 0.9 at those
            // middles.
            const float d = Clamp01((dx * dx + dy * dy) * 0.5f);
            At(x, y) = At(x, y) * (1.0f - strength * d * d);
        }
}

void Canvas::ToImage(Image& image, float lo, float hi) const
{
    // An image that already fits keeps its buffer. If resizing fails, the next line returns and
    // leaves it unusable for the caller to notice.
    if (image.width != width || image.height != height || !image.IsUsable()) image.Resize(width, height);
    if (!image.IsUsable()) return;
    // Clamping comes before the packing because a negative or oversized channel would spill into
    // its neighbours' bits. For the same reason lo and hi must lie within 0 … 255.
    auto channel = [lo, hi](float v) { return uint32_t(std::lround(std::clamp(v, lo, hi))); };
    for (size_t i = 0; i < pixel.size(); ++i) {
        const Rgb& c = pixel[i];
        image.pixels[i] = (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
    }
}

void FillPolygon(Coverage& cover, const std::vector<Point>& points)
{
    if (points.size() < 3) return;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(cover.width - 1, int(std::ceil(maxX)));
    const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(cover.height - 1, int(std::ceil(maxY)));
    const size_t n = points.size();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, so coverage comes
                    // in sixteenths: 8 hits give 0.5.
                    const float px = x + (sx + 0.5f) * 0.25f, py = y + (sy + 0.5f) * 0.25f;
                    bool odd = false;  // even-odd rule
                    for (size_t i = 0, j = n - 1; i < n; j = i++) {
                        const Point& a = points[i];
                        const Point& b = points[j];
                        // The strict comparison on both ends counts a shared corner once and skips
                        // horizontal edges, so the division never sees equal y values.
                        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) odd = !odd;
                    }
                    inside += odd ? 1 : 0;
                }
            if (inside) Merge(cover, x, y, inside / 16.0f);
        }
}

void FillEllipse(Coverage& cover, float cx, float cy, float rx, float ry, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float reach = std::max(rx, ry) + 1.0f;
    const int x0 = std::max(0, int(cx - reach)), x1 = std::min(cover.width - 1, int(cx + reach) + 1);
    const int y0 = std::max(0, int(cy - reach)), y1 = std::min(cover.height - 1, int(cy + reach) + 1);
    const float rmin = std::min(rx, ry);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // Turns the offset into the ellipse's own axes and scales it, so the rim is where k
            // equals 1. Both radii must be above 0.
            const float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
            const float k = std::sqrt(u * u + v * v);
            // Exact for circles and along the short axis. With radii 20 and 10, a point 2 pixels
            // beyond the long end has k = 1.1 and counts as 1 pixel away, so the long ends are
            // softer.
            const float distance = (k - 1.0f) * rmin;  // approximate distance to the rim, in pixels
            const float a = EdgeCoverage(distance);
            if (a > 0) Merge(cover, x, y, a);
        }
}

void FillDisc(Coverage& cover, float cx, float cy, float radius)
{
    FillEllipse(cover, cx, cy, radius, radius, 0);
}

void FillStroke(Coverage& cover, Point a, Point b, float width)
{
    const float r = width * 0.5f;
    const int x0 = std::max(0, int(std::min(a.x, b.x) - r - 1)),
              x1 = std::min(cover.width - 1, int(std::max(a.x, b.x) + r + 1));
    const int y0 = std::max(0, int(std::min(a.y, b.y) - r - 1)),
              y1 = std::min(cover.height - 1, int(std::max(a.y, b.y) + r + 1));
    const float ex = b.x - a.x, ey = b.y - a.y;
    // The floor avoids 0 / 0 when both ends coincide; the stroke then becomes a disc.
    const float len2 = std::max(ex * ex + ey * ey, 1e-6f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f - a.x, py = y + 0.5f - a.y;
            // Clamping picks the nearest point of the segment itself, not of its endless line,
            // which gives the round ends.
            const float t = Clamp01((px * ex + py * ey) / len2);
            const float dx = px - ex * t, dy = py - ey * t;
            const float a2 = EdgeCoverage(std::sqrt(dx * dx + dy * dy) - r);
            if (a2 > 0) Merge(cover, x, y, a2);
        }
}
