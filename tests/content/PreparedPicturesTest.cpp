// Pictures after the round trip the show makes: encoded as JPEG, decoded by Image::Load and prepared
// the way the start-up prepares them.
#include "ContentFixtures.h"
#include "Packing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The picture as the show holds it after decoding, before any preparation.
std::unique_ptr<Image> Decoded(const std::string& name)
{
    const Image& drawn = Drawn(name);
    std::vector<uint8_t> jpeg;
    std::string error;
    // These checks record a failure and go on, because gtest's ASSERT macros need a function
    // returning void. After a failed load the caller still gets an image, not null.
    EXPECT_TRUE(EncodePicture(drawn, AssetsByName().at(name).quality, jpeg, error)) << name << ": " << error;
    auto image = std::make_unique<Image>();
    EXPECT_EQ(image->Load(jpeg.data(), uint32_t(jpeg.size())), 1) << name << ": " << image->errorText;
    return image;
}

// Chebyshev distance from each pixel to the nearest pixel that is not `background`, capped at cap.
std::vector<int> DistanceToInk(const Image& source, uint32_t background, int cap)
{
    const int w = source.width, h = source.height;
    // Pixels with no ink within reach keep this starting value, so cap means "cap or more".
    std::vector<int> distance(size_t(w) * h, cap);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The top byte is masked off, so alpha has no part in telling ink from background.
            if ((source.pixels[size_t(y) * w + x] & 0xFFFFFF) == background) continue;
            // Works outward from the ink: an ink pixel lowers the distance of its neighbours in a
            // square of cap pixels each way, clipped to the picture. Ink at (5, 5) offers pixel
            // (8, 6) the value max(3, 1) = 3, and the smallest offer stays.
            for (int j = std::max(0, y - cap); j <= std::min(h - 1, y + cap); ++j)
                for (int i = std::max(0, x - cap); i <= std::min(w - 1, x + cap); ++i) {
                    int& d = distance[size_t(j) * w + i];
                    d = std::min(d, std::max(std::abs(i - x), std::abs(j - y)));
                }
        }
    return distance;
}

struct Preparation {
    std::string name;
    uint32_t key;
    std::function<void(Image&)> clean;  // what the start-up does before Image::BuildAlpha
    int margin = 0;                     // ink is solid this far from its edge (anti-aliased shapes: 1)
};

// Lists the keyed pictures with their key colour and cleaning step. The entries have to follow the
// show's own start-up, or the test below would judge pictures the show does not display.
std::vector<Preparation> KeyedPreparations()
{
    // The inner lambda copies upper, since it is stored in the list and runs long after this call
    // has returned.
    auto range = [](uint32_t upper) { return [upper](Image& image) { image.ReplaceRange(0x000000, upper); }; };
    auto none = [](Image&) {};
    std::vector<Preparation> list = {
        {"data\\gfx\\texte\\firstdemo.jpg", 0x000000, none},
        {"data\\gfx\\logo_velum\\logo_velum_nom.jpg", 0x000000, none},
        {"data\\gfx\\texte\\texte1.jpg", 0x000000, range(0x141414)},
        {"data\\gfx\\fleur_debut\\floowah.jpg", 0xFFFFFF, none, 1},
        {"data\\gfx\\fontes\\fnt2.jpg", 0x000000,
         [](Image& image) {
             // GlyphCellsKeepTheirCharactersAfterPreparation repeats these two steps in this order
             // on the same sheet; a change here belongs there too.
             image.SoftenH(0, 0, 512, 512);
             image.ReplaceRange(0x000000, 0x141414);
         }},
    };
    for (const char* page : {"ccode1", "cgfx", "cmusic"})
        list.push_back({std::string("data\\gfx\\credits\\") + page + ".jpg", 0x000000,
                        [](Image& image) { image.Soften(0, 0, 320, 200); }});
    // One buffer serves the numbered names below; push_back has copied the text into a std::string
    // before the next snprintf overwrites it.
    char name[64];
    for (int n = 2; n <= 6; ++n) {
        std::snprintf(name, sizeof name, "data\\gfx\\texte\\texte%d.jpg", n);
        list.push_back({name, 0x000000, range(0x323232)});
    }
    for (int i = 0; i <= 12; ++i) {
        std::snprintf(name, sizeof name, "data\\gfx\\texte\\serie_1_%d.jpg", i);
        list.push_back({name, 0x000000, range(0x323232)});
    }
    for (int i = 0; i <= 5; ++i) {
        std::snprintf(name, sizeof name, "data\\gfx\\texte\\serie_2_%d.jpg", i);
        list.push_back({name, 0x000000, range(0x1E1E1E)});
    }
    return list;
}

bool MatchesKey(uint32_t p, uint32_t key)  // any one channel equal to the key's
{
    // One equal channel is enough, so with a black key the colour 0x00FF40 counts as background
    // although it is far from black. Ink therefore has to differ from the key in all three
    // channels.
    return Red(p) == Red(key) || Green(p) == Green(key) || Blue(p) == Blue(key);
}

TEST(PreparedPictures, EveryPictureDecodesAtItsSize)
{
    for (const Asset& asset : ShowAssets()) {
        if (!asset.IsPicture()) continue;
        const auto decoded = Decoded(asset.name);
        EXPECT_EQ(decoded->width, Drawn(asset.name).width) << asset.name;
        EXPECT_EQ(decoded->height, Drawn(asset.name).height) << asset.name;
    }
}

// After decoding and cleaning, the colour-key test that Image::BuildAlpha applies: the background
// away from the ink matches the key (transparent), the ink does not (opaque). Text on black is inked
// at full strength up to its edge, so every one of its pixels must stay opaque.
TEST(PreparedPictures, KeyedBackgroundTransparentAndShapesOpaque)
{
    for (const Preparation& prep : KeyedPreparations()) {
        const Image& source = Drawn(prep.name);
        const auto image = Decoded(prep.name);
        // Index i below addresses the drawn and the decoded picture alike, which only works when
        // their rows have the same width.
        ASSERT_EQ(image->width, source.width);
        prep.clean(*image);
        // Measured on the drawn picture, because JPEG noise in the decoded one would pass for ink.
        // The cap of 10 lies above the limit of 8 used below, so pixels with no ink near them
        // still count as far.
        const std::vector<int> distance = DistanceToInk(source, prep.key, 10);
        const size_t count = size_t(source.width) * source.height;
        size_t inside = 0, holes = 0, farCount = 0, farOpaque = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = image->pixels[i];
            // Ink is decided on the drawn picture: the pixel must differ from the key, and so must
            // its neighbours within the margin. Margin 0 looks at the pixel alone, margin 1 at a 3
            // by 3 block, which drops the blended rim of anti-aliased shapes.
            const bool ink = (source.pixels[i] & 0xFFFFFF) != prep.key && [&] {
                const int x = int(i % size_t(source.width)), y = int(i / size_t(source.width));
                for (int j = -prep.margin; j <= prep.margin; ++j)
                    for (int k = -prep.margin; k <= prep.margin; ++k) {
                        // Clamping repeats the border pixels, so a shape touching the picture's
                        // edge does not lose its outer pixels there.
                        const int sx = std::clamp(x + k, 0, source.width - 1),
                                  sy = std::clamp(y + j, 0, source.height - 1);
                        if ((source.pixels[size_t(sy) * source.width + sx] & 0xFFFFFF) == prep.key) return false;
                    }
                return true;
            }();
            // Pixels that are neither ink nor at least 8 away from it are not judged. JPEG codes 8
            // by 8 blocks, whose pixels lie at most 7 apart, so noise from an edge is expected in
            // that zone.
            if (ink) {
                ++inside;
                holes += MatchesKey(p, prep.key) ? 1 : 0;
            } else if (distance[i] >= 8) {
                ++farCount;
                farOpaque += MatchesKey(p, prep.key) ? 0 : 1;
            }
        }
        EXPECT_EQ(holes, 0u) << prep.name << ": holes in the shapes (" << inside << " ink pixels)";
        EXPECT_EQ(farOpaque, 0u) << prep.name << ": specks in the background (" << farCount << " far pixels)";
        // Without this, a picture drawn with no ink at all would pass with zero holes.
        EXPECT_GT(inside, 0u) << prep.name;
    }
}

TEST(PreparedPictures, GlyphCellsKeepTheirCharactersAfterPreparation)
{
    const auto sheet = Decoded("data\\gfx\\fontes\\fnt2.jpg");
    sheet->SoftenH(0, 0, 512, 512);
    sheet->ReplaceRange(0x000000, 0x141414);
    // Comes last because the loop below reads the alpha of the finished colours from the top byte.
    sheet->BuildAlpha(0x000000);
    for (int n = 1; n <= 256; ++n) {
        // Cells are counted from 1, sixteen to a row, 32 pixels square. Cell 87 gives 86 % 16 = 6
        // and 86 / 16 = 5, so it starts at (192, 160).
        const int x0 = ((n - 1) % 16) * 32, y0 = ((n - 1) / 16) * 32;
        int solid = 0, maxAlpha = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int a = int(sheet->pixels[size_t(y0 + y) * 512 + x0 + x] >> 24);
                solid += a >= 128 ? 1 : 0;
                maxAlpha = std::max(maxAlpha, a);
            }
        // Cell 87 and cells 91 to 256 have no character, which leaves 89 that need one. The limits
        // are loose on purpose of compression: faint remains below alpha 64 are accepted in a
        // blank cell, and four pixels of alpha 128 or more suffice for a small glyph such as a
        // dot.
        if (n == 87 || n > 90) {
            EXPECT_LT(maxAlpha, 64) << "cell " << n << " should stay empty";
        } else {
            EXPECT_GE(solid, 4) << "cell " << n << " lost its glyph";
        }
    }
}

TEST(PreparedPictures, MasksKeepTheFullRangeThroughJpeg)
{
    for (const char* mask : {"carre", "cercle", "circulaire", "soleil", "spirale", "spirale_2", "vertical"}) {
        const std::string name = std::string("data\\gfx\\calques\\calque_") + mask + ".jpg";
        const auto image = Decoded(name);
        // Both start at the opposite end of the range, so the first pixel replaces them. Only red
        // is read, and one step of JPEG loss is allowed at either end.
        uint32_t lo = 255, hi = 0;
        for (int i = 0; i < image->width * image->height; ++i) {
            lo = std::min(lo, Red(image->pixels[i]));
            hi = std::max(hi, Red(image->pixels[i]));
        }
        EXPECT_LE(lo, 1u) << name;
        EXPECT_GE(hi, 254u) << name;
    }
}

}  // namespace
