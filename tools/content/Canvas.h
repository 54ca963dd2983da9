// Canvas: a floating-point RGB painting surface with the shapes, noise and filters the generators share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Image;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb MakeRgb(uint32_t colour)  // 0x00RRGGBB
{
    return {float((colour >> 16) & 0xFF), float((colour >> 8) & 0xFF), float(colour & 0xFF)};
}
inline Rgb operator+(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator*(Rgb a, float k)
{
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float SmoothStep(float e0, float e1, float x)
{
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Small deterministic generator (xorshift32 step over a 32-bit state): the same numbers everywhere.
class Prng {
public:
    explicit Prng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) { }
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

private:
    uint32_t state;
};

// Value noise on an integer lattice, smooth between lattice points; results in [0, 1].
float LatticeNoise(float x, float y, uint32_t seed);
// Sum of octaves of LatticeNoise, each twice the frequency and half the weight; results near [0, 1].
float FractalNoise(float x, float y, int octaves, uint32_t seed);

// A coverage map: one float (0 … 1) per pixel, for shapes and text before they are coloured.
struct Coverage {
    int width = 0, height = 0;
    std::vector<float> value;
    Coverage(int w, int h) : width(w), height(h), value(size_t(w) * size_t(h), 0.0f) { }
    float At(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : value[size_t(y) * width + x];
    }
    float& Ref(int x, int y) { return value[size_t(y) * width + x]; }
    void Blur(int radius, int passes);  // repeated box blur, edges clamped
    void Dilate(int radius);            // the maximum over a square of side 2 * radius + 1
};

class Canvas {
public:
    Canvas(int w, int h);
    int width, height;
    std::vector<Rgb> pixel;

    Rgb& At(int x, int y) { return pixel[size_t(y) * width + x]; }
    const Rgb& At(int x, int y) const { return pixel[size_t(y) * width + x]; }

    void Fill(Rgb colour);
    void VerticalGradient(Rgb top, Rgb bottom);
    // Paints colour over the canvas, weighted by coverage (placed at ox, oy) times opacity.
    void Paint(const Coverage& cover, int ox, int oy, Rgb colour, float opacity = 1.0f);
    // Same, with the colour chosen per pixel by a function of the canvas position.
    template <class ColourAt>
    void PaintWith(const Coverage& cover, int ox, int oy, ColourAt colourAt, float opacity = 1.0f)
    {
        for (int y = 0; y < cover.height; ++y) {
            const int cy = y + oy;
            if (cy < 0 || cy >= height) continue;
            for (int x = 0; x < cover.width; ++x) {
                const int cx = x + ox;
                const float a = cover.value[size_t(y) * cover.width + x] * opacity;
                if (cx < 0 || cx >= width || a <= 0.0f) continue;
                Rgb& d = At(cx, cy);
                d = Mix(d, colourAt(cx, cy), a > 1.0f ? 1.0f : a);
            }
        }
    }
    void Blur(int radius, int passes);
    // Darkens towards the edges: strength 0 … 1 at the corners.
    void Vignette(float strength);
    // Rounds every channel into 0 … 255; channels are clamped into [lo, hi] first.
    void ToImage(Image& image, float lo = 0.0f, float hi = 255.0f) const;
};

// Filled shapes as coverage, anti-aliased by 4 x 4 sub-samples. Points are in pixels.
struct Point {
    float x, y;
};
void FillPolygon(Coverage& cover, const std::vector<Point>& points);
void FillEllipse(Coverage& cover, float cx, float cy, float rx, float ry, float angle);
void FillDisc(Coverage& cover, float cx, float cy, float radius);
// A stroke of the given width between two points, with round ends.
void FillStroke(Coverage& cover, Point a, Point b, float width);
