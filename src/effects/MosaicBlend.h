// The title and logo mosaics: shrunk copies of the frame laid side by side, and the frame mixed with
// its mosaic turned across and down.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/Image.h"
#include "imaging/PixelKernels.h"

namespace effects {

// Copies of the frame shrunk to w x h laid on the mosaic at (x, y) for x = 0, stepX, ... below
// columns and y = 0, stepY, ... below rows, row by row, later ones over earlier ones: keyed (black
// left out, as BlitKeyedScaled) or whole (as CopyScaled). Each copy starts at the frame's corner and
// is cut only at the mosaic's right and bottom edges, so every one holds the same pixels: the frame
// is shrunk once into `tile` and the copies are laid from it. Without room for the tile, or for a
// mosaic laid over its own frame, each copy is shrunk in turn.
inline void LayShrunkCopies(Image& mosaic, const Image& frame, Image& tile, int32_t w, int32_t h, int32_t stepX,
                            int32_t stepY, int32_t columns, int32_t rows, bool keyed)
{
    const bool tileReady = tile.IsUsable() && tile.width == w && tile.height == h;
    const bool once = &mosaic != &frame && frame.IsUsable() && mosaic.IsUsable() && w > 0 && h > 0 &&
        (tileReady || (tile.Resize(w, h) != 0 && tile.IsUsable()));
    if (!once) {
        for (int32_t y = 0; y < rows; y += stepY)
            for (int32_t x = 0; x < columns; x += stepX) {
                if (keyed)
                    mosaic.BlitKeyedScaled(frame, w, h, x, y, 0x000000);
                else
                    mosaic.CopyScaled(frame, w, h, x, y);
            }
        return;
    }
    tile.CopyScaled(frame, w, h, 0, 0);
    for (int32_t y = 0; y < rows && y < mosaic.height; y += stepY)
        for (int32_t x = 0; x < columns && x < mosaic.width; x += stepX) {
            const int32_t n = std::min(w, mosaic.width - x);
            for (int32_t j = 0; j < h && y + j < mosaic.height; ++j) {
                uint32_t* d = mosaic.pixels.get() + mosaic.rowOffsets[y + j] + x;
                const uint32_t* s = tile.pixels.get() + tile.rowOffsets[j];
                if (keyed)
                    imaging::KeyedRow(d, s, n, 0x000000);
                else
                    std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
            }
        }
}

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
