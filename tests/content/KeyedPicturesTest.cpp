// Pictures the show keys by a colour: their background must match the key and their ink must not,
// with a margin for the start-up's cleaning range.
#include "ContentFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct Keyed {
    std::string name;
    uint32_t cleanedUpTo;  // the channel value up to which the start-up blackens pixels (0: no cleaning)
};

std::vector<Keyed> BlackKeyedPictures()
{
    std::vector<Keyed> list = {
        {"data\\gfx\\texte\\firstdemo.jpg", 0}, {"data\\gfx\\logo_velum\\logo_velum_nom.jpg", 0},
        {"data\\gfx\\credits\\ccode1.jpg", 0},  {"data\\gfx\\credits\\cgfx.jpg", 0},
        {"data\\gfx\\credits\\cmusic.jpg", 0},  {"data\\gfx\\fontes\\fnt2.jpg", 0x14},
        {"data\\gfx\\texte\\texte1.jpg", 0x14},
    };
    char name[64];
    for (int n = 2; n <= 6; ++n) {
        std::snprintf(name, sizeof name, "data\\gfx\\texte\\texte%d.jpg", n);
        list.push_back({name, 0x32});
    }
    for (int i = 0; i <= 12; ++i) {
        std::snprintf(name, sizeof name, "data\\gfx\\texte\\serie_1_%d.jpg", i);
        list.push_back({name, 0x32});
    }
    for (int i = 0; i <= 5; ++i) {
        std::snprintf(name, sizeof name, "data\\gfx\\texte\\serie_2_%d.jpg", i);
        list.push_back({name, 0x1E});
    }
    return list;
}

const char* const kGlyphSheet = "data\\gfx\\fontes\\fnt2.jpg";  // cut into cells: its edge is no border

// JPEG moves values near edges by a few steps; ink keeps this distance above the cleaning range.
constexpr uint32_t kMargin = 24;

TEST(KeyedPictures, BlackKeyedInkStaysClearOfTheKeyAndTheCleaningRange)
{
    for (const Keyed& keyed : BlackKeyedPictures()) {
        const Image& image = Drawn(keyed.name);
        const size_t count = size_t(image.width) * size_t(image.height);
        size_t ink = 0, offending = 0, inkOnBorder = 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t x = i % size_t(image.width), y = i / size_t(image.width);
            const uint32_t p = image.pixels[i] & 0xFFFFFF;
            if (p == 0) continue;
            ++ink;
            inkOnBorder += keyed.name != kGlyphSheet &&
                    (x == 0 || y == 0 || x + 1 == size_t(image.width) || y + 1 == size_t(image.height))
                ? 1
                : 0;
            if (MinChannel(p) <= keyed.cleanedUpTo + kMargin) ++offending;
        }
        EXPECT_EQ(offending, 0u) << keyed.name << ": ink pixels too close to the key or the cleaning range";
        EXPECT_GT(ink, 40u) << keyed.name << ": no ink";
        EXPECT_EQ(inkOnBorder, 0u) << keyed.name << ": ink cut by the picture's edge";
    }
}

TEST(KeyedPictures, WhiteKeyedFlowerHasWhiteSurroundsAndNoWhiteChannelInside)
{
    const Image& flower = Drawn("data\\gfx\\fleur_debut\\floowah.jpg");
    const int w = flower.width, h = flower.height;
    size_t opaque = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = flower.pixels[size_t(y) * w + x] & 0xFFFFFF;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                EXPECT_EQ(p, 0xFFFFFFu) << "border pixel " << x << "," << y;
                continue;
            }
            if (p == 0xFFFFFF) continue;
            ++opaque;
            ASSERT_LE(MaxChannel(p), 255u - 12u) << "pixel " << x << "," << y << " would be keyed out by white";
        }
    EXPECT_GT(opaque, size_t(w) * size_t(h) / 3);
}

}  // namespace
