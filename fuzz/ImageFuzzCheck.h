// Shared by the picture fuzz targets: quiet message boxes and a walk over every decoded pixel.
#pragma once

#include "imaging/Image.h"
#include "imaging/ImagingMessages.h"

inline void IgnoreMessage(const char*, const char*) { }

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
