// Shared helpers of the imaging tests: small images, random content, pixel-exact comparison.
#pragma once

#include "imaging/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace testimg {

inline uint32_t& At(Image& img, int32_t x, int32_t y)
{
    return img.pixels[img.rowOffsets[y] + x];
}
inline uint32_t At(const Image& img, int32_t x, int32_t y)
{
    return img.pixels[img.rowOffsets[y] + x];
}

// An image filled row by row from a list of pixel words.
inline std::unique_ptr<Image> Make(int32_t w, int32_t h, std::initializer_list<uint32_t> words)
{
    auto img = std::make_unique<Image>(w, h);
    size_t i = 0;
    for (uint32_t v : words) img->pixels[i++] = v;
    return img;
}

inline std::unique_ptr<Image> Filled(int32_t w, int32_t h, uint32_t colour)
{
    auto img = std::make_unique<Image>(w, h);
    img->Clear(colour);
    return img;
}

inline void Randomise(Image& img, std::mt19937& rng)
{
    for (int32_t i = 0; i < img.width * img.height; ++i) img.pixels[i] = rng();
}

inline std::unique_ptr<Image> Random(int32_t w, int32_t h, std::mt19937& rng)
{
    auto img = std::make_unique<Image>(w, h);
    Randomise(*img, rng);
    return img;
}

// A copy of the pixels, to compare the result of two ways of drawing.
inline std::unique_ptr<Image> Clone(const Image& src)
{
    auto img = std::make_unique<Image>(src.width, src.height);
    for (int32_t i = 0; i < src.width * src.height; ++i) img->pixels[i] = src.pixels[i];
    img->hasAlpha = src.hasAlpha;
    img->keyMode = src.keyMode;
    img->keyColour = src.keyColour;
    return img;
}

// Empty when both images hold the same words; otherwise the first differing pixel.
inline std::string Diff(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height) return "size differs";
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (At(a, x, y) != At(b, x, y)) {
                std::ostringstream s;
                s << "pixel (" << x << ", " << y << "): " << std::hex << At(a, x, y) << " vs " << At(b, x, y);
                return s.str();
            }
    return "";
}

inline std::vector<uint32_t> Words(const Image& img)
{
    return std::vector<uint32_t>(img.pixels.get(), img.pixels.get() + img.width * img.height);
}

inline uint32_t Ch(uint32_t p, int c)
{
    return (p >> (8 * c)) & 0xFFu;
}

// Builds a word from three channel values computed by f(c) for c = blue, green, red, and an alpha.
template <class F>
uint32_t PerChannel(uint32_t alpha, F f)
{
    return (alpha << 24) | (f(2) << 16) | (f(1) << 8) | f(0);
}

}  // namespace testimg
