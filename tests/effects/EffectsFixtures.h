// Small pictures for the effect tests: filled images, pixel access and channel reads.
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/Image.h"

namespace fixtures {

inline void Fill(Image& img, const std::function<uint32_t(int32_t x, int32_t y)>& colour)
{
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x) img.pixels[img.rowOffsets[y] + x] = colour(x, y);
}

inline uint32_t At(const Image& img, int32_t x, int32_t y)
{
    return img.pixels[img.rowOffsets[y] + x];
}
inline uint32_t Rgb(const Image& img, int32_t x, int32_t y)
{
    return At(img, x, y) & 0x00FFFFFF;
}
inline int32_t Blue(uint32_t p)
{
    return static_cast<int32_t>(p & 0xFF);
}
inline int32_t Green(uint32_t p)
{
    return static_cast<int32_t>((p >> 8) & 0xFF);
}
inline int32_t Red(uint32_t p)
{
    return static_cast<int32_t>((p >> 16) & 0xFF);
}

// A w x h image of one colour; with alpha 255 and hasAlpha set when opaque is true.
inline void MakeSolid(Image& img, int32_t w, int32_t h, uint32_t colour, bool opaque = false)
{
    img.Resize(w, h);
    img.Clear(opaque ? (colour | 0xFF000000u) : colour);
    img.hasAlpha = opaque ? 1 : 0;
}

// True when every pixel of a equals the same pixel of b (colour channels only).
inline bool SameRgb(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height) return false;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (Rgb(a, x, y) != Rgb(b, x, y)) return false;
    return true;
}

// Each pixel a distinct colour with no channel at 0, so that rows and columns can be told apart.
inline uint32_t Coded(int32_t x, int32_t y)
{
    return (static_cast<uint32_t>(1 + (y & 0xFF)) << 16) | (static_cast<uint32_t>(1 + (x & 0x7F)) << 8) |
        static_cast<uint32_t>(1 + ((x >> 7) | ((y >> 8) << 2)));
}

}  // namespace fixtures
