// The mosaics: copies laid from one shrunk tile against each copy shrunk in turn, and the overlay in
// one pass against the four blends it stands for, with the cases left to them.
#include "effects/MosaicBlend.h"

#include <random>

#include <gtest/gtest.h>

namespace {

void Randomise(Image& img, std::mt19937& rng)
{
    for (int32_t i = 0; i < img.width * img.height; ++i) img.pixels[i] = static_cast<uint32_t>(rng());
}

TEST(MosaicBlend, CopiesLaidFromOneTileMatchEachShrunkInTurn)
{
    // The title's and the logo's layouts, a frame of another size, a mosaic cut short, a tile left
    // from earlier at another size; keyed copies see black and near-black pixels.
    struct Case {
        int32_t fw, fh, mw, mh, w, h, stepX, stepY, columns, rows;
        bool keyed;
    };
    const Case cases[] = {
        {320, 200, 320, 200, 96, 60, 80, 50, 320, 200, false}, {320, 200, 320, 200, 96, 60, 50, 40, 320, 200, true},
        {77, 51, 60, 45, 20, 13, 15, 11, 80, 50, true},        {77, 51, 60, 45, 20, 13, 15, 11, 80, 50, false},
        {20, 13, 50, 40, 20, 13, 9, 7, 50, 40, false},
    };
    std::mt19937 rng(9);
    Image tile;
    for (const Case& c : cases) {
        Image frame(c.fw, c.fh), mosaic(c.mw, c.mh), expected(c.mw, c.mh);
        Randomise(frame, rng);
        for (int32_t i = 0; i < c.fw * c.fh; i += 3) frame.pixels[i] &= i % 2 ? 0xFF000000u : 0xFF0000FFu;
        Randomise(mosaic, rng);
        expected.Copy(mosaic, 0, 0);
        for (int32_t y = 0; y < c.rows; y += c.stepY)
            for (int32_t x = 0; x < c.columns; x += c.stepX) {
                if (c.keyed)
                    expected.BlitKeyedScaled(frame, c.w, c.h, x, y, 0x000000);
                else
                    expected.CopyScaled(frame, c.w, c.h, x, y);
            }
        effects::LayShrunkCopies(mosaic, frame, tile, c.w, c.h, c.stepX, c.stepY, c.columns, c.rows, c.keyed);
        for (int32_t i = 0; i < c.mw * c.mh; ++i)
            ASSERT_EQ(mosaic.pixels[i], expected.pixels[i])
                << c.fw << "x" << c.fh << " keyed " << c.keyed << " at " << i;
    }
}

TEST(MosaicBlend, MatchesTheFourBlends)
{
    struct Case {
        int32_t w, h, mw, mh, xo, yo, level;
        bool alpha;
    };
    const Case cases[] = {
        {320, 200, 320, 200, 0, 0, 32, false},   {320, 200, 320, 200, 319, 199, 32, false},
        {320, 200, 320, 200, 125, 77, 1, false}, {13, 7, 13, 7, 5, 3, 255, false},
        {13, 7, 13, 7, 5, 3, 256 + 32, false},   {13, 7, 13, 7, 4, 2, 0, false},
        {13, 7, 13, 7, 5, 3, 90, true},          {13, 7, 11, 7, 5, 3, 90, false},
        {13, 7, 13, 7, 13, 3, 90, false},        {13, 7, 13, 7, -2, 9, 90, false},
    };
    std::mt19937 rng(8);
    for (const Case& c : cases) {
        Image target(c.w, c.h), mosaic(c.mw, c.mh);
        Randomise(target, rng);
        Randomise(mosaic, rng);
        mosaic.hasAlpha = c.alpha;
        Image expected(c.w, c.h);
        expected.Copy(target, 0, 0);
        expected.Blend(mosaic, c.w - c.xo, 0, c.level);
        expected.Blend(mosaic, -c.xo, 0, c.level);
        expected.Blend(mosaic, 0, c.h - c.yo, c.level);
        expected.Blend(mosaic, 0, -c.yo, c.level);
        effects::BlendMosaicTurned(target, mosaic, c.xo, c.yo, c.level);
        for (int32_t i = 0; i < c.w * c.h; ++i)
            ASSERT_EQ(target.pixels[i], expected.pixels[i])
                << c.w << "x" << c.h << " turned " << c.xo << "," << c.yo << " level " << c.level << " at " << i;
    }
}

}  // namespace
