// The mosaic overlay: one pass against the four blends it stands for, and the cases left to them.
#include "effects/MosaicBlend.h"

#include <random>

#include <gtest/gtest.h>

namespace {

void Randomise(Image& img, std::mt19937& rng)
{
    for (int32_t i = 0; i < img.width * img.height; ++i) img.pixels[i] = static_cast<uint32_t>(rng());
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
