// The overlay of the title and logo mosaics: the frame mixed with its mosaic turned across and down.
#pragma once

#include <cstdint>

#include "imaging/Image.h"
#include "imaging/PixelKernels.h"

namespace effects {

// What target.Blend(mosaic, w - xo, 0, level), target.Blend(mosaic, -xo, 0, level),
// target.Blend(mosaic, 0, h - yo, level) and target.Blend(mosaic, 0, -yo, level) give, for xo in
// 0 ... w - 1 and yo in 0 ... h - 1. The first two blends lie side by side, the last two one above
// the other: for two images of one size and a mosaic without alpha, each pixel is mixed with both
// turned copies in turn, in one pass.
inline void BlendMosaicTurned(Image& target, const Image& mosaic, int32_t xo, int32_t yo, int32_t level)
{
    const int32_t w = target.width, h = target.height;
    if (!target.IsUsable() || !mosaic.IsUsable() || mosaic.width != w || mosaic.height != h || mosaic.hasAlpha ||
        xo < 0 || xo >= w || yo < 0 || yo >= h) {
        target.Blend(mosaic, w - xo, 0, level);
        target.Blend(mosaic, -xo, 0, level);
        target.Blend(mosaic, 0, h - yo, level);
        target.Blend(mosaic, 0, -yo, level);
        return;
    }
    target.ClearError();
    const uint32_t L = static_cast<uint32_t>(level) & 0xFFu;
    if (L == 0) return;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = target.pixels.get() + target.rowOffsets[y];
        const uint32_t* across = mosaic.pixels.get() + mosaic.rowOffsets[y];
        const uint32_t* down = mosaic.pixels.get() + mosaic.rowOffsets[(y + yo) % h];
        imaging::BlendConstTwiceRow(d, across + xo, down, w - xo, L);
        imaging::BlendConstTwiceRow(d + w - xo, across, down + w - xo, xo, L);
    }
}

}  // namespace effects
