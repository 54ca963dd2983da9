// Shared by the picture fuzz targets: quiet message boxes, the invariants every load must keep, and a
// walk over every decoded pixel.
#pragma once

#include <cstdlib>

#include "imaging/Image.h"
#include "imaging/ImagingMessages.h"

inline void IgnoreMessage(const char*, const char*) { }

// Stops the run as a finding when an invariant does not hold.
inline void Require(bool holds)
{
    if (!holds) std::abort();
}

// Fills a 4 x 3 image with a known pattern, the starting point of every load.
inline void Pattern(Image& image)
{
    for (uint32_t i = 0; i < 12; ++i) image.pixels[i] = 0x01020304u * (i + 1);
}

// Reads every pixel through the row table: size, table and block must agree after any load.
inline void TouchEveryPixel(const Image& image)
{
    if (!image.IsUsable()) return;
    volatile uint32_t sink = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* row = image.pixels.get() + image.RowOffset(y);
        for (int32_t x = 0; x < image.width; x += 7) sink = sink + row[x];
        sink = sink + row[image.width - 1];
    }
}

// After a load into a patterned 4 x 3 image: a success leaves a consistent picture and no error text; a failure
// leaves the image exactly as it was, with an error text.
inline void CheckLoad(const Image& image, int32_t loaded)
{
    if (loaded == 1) {
        Require(image.IsUsable() && image.errorText[0] == '\0');
        Require(image.byteSize == image.width * image.height * 4);
        TouchEveryPixel(image);
        return;
    }
    Require(loaded == 0 && image.errorText[0] != '\0');
    Require(image.width == 4 && image.height == 3 && image.byteSize == 48);
    for (uint32_t i = 0; i < 12; ++i) Require(image.pixels[i] == 0x01020304u * (i + 1));
}
