// The layer masks: grey, the full range 0 … 255, smooth, and dark first where their shape begins.
#include "ContentFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct MaskCase {
    const char* name;
    int darkX, darkY;    // a pixel the wipe reaches early
    int lightX, lightY;  // a pixel it reaches late
    double steepShare;   // share of neighbour steps above 8 that the shape may have (its seams)
};

const MaskCase kMasks[] = {
    {"data\\gfx\\calques\\calque_carre.jpg", 160, 100, 2, 100, 0.0},        // a square grows from the centre
    {"data\\gfx\\calques\\calque_cercle.jpg", 160, 100, 0, 0, 0.0},         // a circle grows from the centre
    {"data\\gfx\\calques\\calque_circulaire.jpg", 170, 10, 150, 10, 0.01},  // a clockwise sweep from the top
    {"data\\gfx\\calques\\calque_soleil.jpg", 160, 100, 0, 0, 0.01},        // rays from the centre
    {"data\\gfx\\calques\\calque_spirale.jpg", 160, 100, 0, 0, 0.05},       // one arm unrolled from the centre
    {"data\\gfx\\calques\\calque_spirale_2.jpg", 160, 98, 0, 0, 0.05},      // two blades
    {"data\\gfx\\calques\\calque_vertical.jpg", 1, 100, 38, 100, 0.05},     // bars opening left to right
};

TEST(Masks, GreyFullRangeSmoothAndOrientedByTheirShape)
{
    for (const MaskCase& mask : kMasks) {
        const Image& image = Drawn(mask.name);
        ASSERT_EQ(image.width, 320) << mask.name;
        ASSERT_EQ(image.height, 200) << mask.name;
        uint32_t lo = 255, hi = 0;
        size_t steep = 0, steps = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint32_t p = image.pixels[size_t(y) * 320 + x];
                ASSERT_TRUE(Red(p) == Green(p) && Green(p) == Blue(p)) << mask.name << " is not grey";
                lo = std::min(lo, Red(p));
                hi = std::max(hi, Red(p));
                if (x > 0) {
                    ++steps;
                    steep += std::abs(int(Red(p)) - int(Red(image.pixels[size_t(y) * 320 + x - 1]))) > 8 ? 1 : 0;
                }
            }
        EXPECT_EQ(lo, 0u) << mask.name;
        EXPECT_EQ(hi, 255u) << mask.name;
        EXPECT_LE(double(steep) / double(steps), mask.steepShare) << mask.name << " has hard steps";
        const uint32_t dark = Red(image.pixels[size_t(mask.darkY) * 320 + mask.darkX]);
        const uint32_t light = Red(image.pixels[size_t(mask.lightY) * 320 + mask.lightX]);
        EXPECT_LT(dark + 40, light) << mask.name;
    }
}

// Every level of a wipe must change something: no gap wider than a few grey steps in the histogram.
TEST(Masks, EveryLevelOfAWipeMovesSomePixels)
{
    for (const MaskCase& mask : kMasks) {
        const Image& image = Drawn(mask.name);
        std::vector<int> histogram(256, 0);
        for (int i = 0; i < 320 * 200; ++i) ++histogram[Red(image.pixels[i])];
        int gap = 0, widest = 0;
        for (int v = 0; v < 256; ++v) {
            gap = histogram[v] ? 0 : gap + 1;
            widest = std::max(widest, gap);
        }
        EXPECT_LE(widest, 3) << mask.name;
    }
}

}  // namespace
