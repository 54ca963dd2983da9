// Ink: text and line art on black for pictures the show keys by black.
#pragma once

#include "Canvas.h"

// The show cleans pixels whose channels all lie in 1 … 50 and keys out every pixel with a channel
// at 0, so ink is laid down at full coverage only, in colours whose channels stay above this floor.
constexpr float kInkFloor = 96.0f;

// Paints ink where coverage reaches the threshold, with colour taken from colourAt and every
// channel raised to at least kInkFloor; the rest of the canvas is left as it is.
template <class ColourAt>
void PaintInk(Canvas& canvas, const Coverage& cover, int ox, int oy, ColourAt colourAt)
{
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x) {
            const float a = cover.value[size_t(y) * cover.width + x];
            const int cx = x + ox, cy = y + oy;
            if (a < 0.4f || cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
            Rgb c = colourAt(cx, cy) * (0.85f + 0.15f * (a > 1 ? 1 : a));
            c.r = c.r < kInkFloor ? kInkFloor : c.r;
            c.g = c.g < kInkFloor ? kInkFloor : c.g;
            c.b = c.b < kInkFloor ? kInkFloor : c.b;
            canvas.At(cx, cy) = c;
        }
}

inline void PaintInk(Canvas& canvas, const Coverage& cover, int ox, int oy, Rgb colour)
{
    PaintInk(canvas, cover, ox, oy, [colour](int, int) { return colour; });
}

// An outline under ink: a darker colour laid where the (dilated) coverage reaches the threshold,
// without the ink floor; its channels must still stay above the range the picture is cleaned with.
inline void PaintOutline(Canvas& canvas, const Coverage& cover, int ox, int oy, Rgb colour)
{
    for (int y = 0; y < cover.height; ++y)
        for (int x = 0; x < cover.width; ++x) {
            const int cx = x + ox, cy = y + oy;
            if (cover.value[size_t(y) * cover.width + x] >= 0.4f && cx >= 0 && cy >= 0 && cx < canvas.width &&
                cy < canvas.height)
                canvas.At(cx, cy) = colour;
        }
}

// A halo of the given radius around ink, in a dim colour: under the show's 5 x 5 alpha smoothing it
// lets the ink itself reach full opacity even where its strokes are thin.
inline void PaintHalo(Canvas& canvas, const Coverage& cover, int ox, int oy, Rgb colour, int radius = 2)
{
    Coverage halo = cover;
    halo.Dilate(radius);
    PaintOutline(canvas, halo, ox, oy, colour);
}

// The halo colour for ink of a colour: a dim shade of it, every channel at least 0x50.
inline Rgb HaloFor(Rgb ink)
{
    const Rgb dim = ink * 0.42f;
    return {dim.r < 80 ? 80 : dim.r, dim.g < 80 ? 80 : dim.g, dim.b < 80 ? 80 : dim.b};
}

// A gradient between two colours from top to bottom of the given rows.
struct VerticalInk {
    Rgb top, bottom;
    float y0, y1;
    Rgb operator()(int, int y) const { return Mix(top, bottom, Clamp01((float(y) - y0) / (y1 - y0))); }
};
