// The archive's entries: the names the show reads, each once, each picture at the size it relies on.
#include "ContentFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

namespace {

// Compares the list from ShowAssets with the manifest, then checks the drawn pictures against the
// sizes and places written out in tables here. Three of the tests take their pictures from the
// cache behind Drawn, so a picture is drawn once however many of them ask for it. The last test
// draws each picture anew and compares it with the cached one. An unknown name is reported by
// Drawn itself, which still returns an image, so the loops go on to the next entry.
TEST(AssetList, HoldsEveryEntryOfTheManifestOnceInItsOrder)
{
    const std::vector<Asset> assets = ShowAssets();
    // Runs on across the manifest entries, since one entry stands for entry.count assets: after
    // entries of 1 and 3 the next asset expected is number 4, counting from 0.
    size_t k = 0;
    for (const manifest::Entry& entry : manifest::kEntries)
        for (size_t i = 0; i < entry.count; ++i, ++k) {
            const std::string name = manifest::Name(entry.asset, i);
            // Must stop the test, as the lines below index assets with k.
            ASSERT_LT(k, assets.size()) << "no producer for " << name;
            EXPECT_EQ(assets[k].name, name);
            EXPECT_EQ(assets[k].IsPicture(),
                      entry.kind == manifest::Kind::Picture || entry.kind == manifest::Kind::Texture)
                << name;
        }
    // Here k is the number of names in the manifest; whatever the list holds beyond it is reported
    // by name.
    for (; k < assets.size(); ++k) ADD_FAILURE() << assets[k].name << " is not in the manifest";
}

// Pictures in the table must match exactly. The ones after it have only a limit on one or both
// sides, so their drawing may change within it.
TEST(AssetList, PicturesHaveTheSizesTheirPartsDrawThemAt)
{
    struct Size {
        const char* name;
        int width, height;
    };
    const Size sizes[] = {
        {"data\\gfx\\loading.jpg", 320, 240},
        {"data\\gfx\\calques\\calque_spirale_2.jpg", 320, 200},
        {"data\\gfx\\texte\\firstdemo.jpg", 320, 50},
        {"data\\gfx\\fin\\texte_end.jpg", 320, 240},
        {"data\\gfx\\texte\\texte6.jpg", 320, 200},
        {"data\\gfx\\texte\\serie_1_12.jpg", 320, 200},
        {"data\\gfx\\fleur_debut\\flowa2.jpg", 320, 200},
        {"data\\gfx\\logo_velum\\logo_velum_fond.jpg", 320, 200},
        {"data\\gfx\\logo_velum\\logo_velum_nom.jpg", 320, 200},
        {"data\\gfx\\credits\\cmusic.jpg", 320, 200},
        {"data\\gfx\\logo_tavi\\logo_tavi.jpg", 320, 200},
        {"data\\gfx\\greetz\\fond.jpg", 320, 200},
        {"data\\gfx\\fontes\\fnt2.jpg", 512, 512},
        {"data\\gfx\\zen\\zen.jpg", 320, 200},
        {"data\\gfx\\bloody_mary\\bloody_mary.jpg", 320, 420},
        {"data\\gfx\\guerres2\\guerres_fin4.jpg", 320, 200},
    };
    for (const Size& size : sizes) {
        const Image& image = Drawn(size.name);
        EXPECT_EQ(image.width, size.width) << size.name;
        EXPECT_EQ(image.height, size.height) << size.name;
    }
    const Image& tall = Drawn("data\\gfx\\tutti_frutti\\tutti.jpg");
    EXPECT_EQ(tall.width, 320);
    EXPECT_GE(tall.height, 700);  // scrolls slowly for 30 s
    const Image& flower = Drawn("data\\gfx\\fleur_debut\\floowah.jpg");
    // May be smaller than the frame but not larger, unlike the full-screen pictures above.
    EXPECT_LE(flower.width, 320);
    EXPECT_LE(flower.height, 200);
    const Image& scroll = Drawn("data\\gfx\\texte\\texte1.jpg");
    EXPECT_EQ(scroll.width, 320);
    EXPECT_GE(scroll.height, 300);  // several hundred rows
}

// Text pieces drawn at fixed places must stay inside the 320 x 200 frame.
TEST(AssetList, TextPiecesFitWhereTheyAreDrawn)
{
    // The top left corner at which a piece is placed; the size comes from the drawn picture, so a
    // longer text shows up as a failure here.
    struct Place {
        const char* name;
        int x, y;  // -1: centred on that axis
    };
    const Place places[] = {
        {"data\\gfx\\texte\\serie_1_0.jpg", 30, 20},   {"data\\gfx\\texte\\serie_1_1.jpg", 250, 80},
        {"data\\gfx\\texte\\serie_1_2.jpg", 80, 120},  {"data\\gfx\\texte\\serie_1_3.jpg", 190, 40},
        {"data\\gfx\\texte\\serie_1_4.jpg", 130, 100}, {"data\\gfx\\texte\\serie_1_5.jpg", 90, 65},
        {"data\\gfx\\texte\\serie_1_6.jpg", 40, 140},  {"data\\gfx\\texte\\serie_1_7.jpg", 200, 120},
        {"data\\gfx\\texte\\serie_1_8.jpg", 60, 40},   {"data\\gfx\\texte\\serie_1_9.jpg", 120, 80},
        {"data\\gfx\\texte\\serie_1_10.jpg", -1, -1},  {"data\\gfx\\texte\\serie_1_11.jpg", -1, 60},
        {"data\\gfx\\texte\\serie_2_0.jpg", 50, 80},   {"data\\gfx\\texte\\serie_2_1.jpg", 50, 80},
        {"data\\gfx\\texte\\serie_2_2.jpg", 50, 80},   {"data\\gfx\\texte\\serie_2_3.jpg", 50, 80},
        {"data\\gfx\\texte\\serie_2_4.jpg", -1, -1},   {"data\\gfx\\texte\\texte2.jpg", -1, -1},
        {"data\\gfx\\texte\\texte4.jpg", -1, -1},      {"data\\gfx\\texte\\texte6.jpg", 0, 0},
    };
    for (const Place& place : places) {
        const Image& piece = Drawn(place.name);
        // A piece 100 wide is centred at (320 - 100) / 2 = 110. One 330 wide gets -5 and fails the
        // check against 0. At 321 the division rounds to 0, and only the check of the right edge
        // catches it.
        const int x = place.x < 0 ? (320 - piece.width) / 2 : place.x;
        const int y = place.y < 0 ? (200 - piece.height) / 2 : place.y;
        EXPECT_GE(x, 0) << place.name;
        EXPECT_GE(y, 0) << place.name;
        EXPECT_LE(x + piece.width, 320) << place.name;
        EXPECT_LE(y + piece.height, 200) << place.name;
    }
    // The scrolling texts run through the frame vertically but must fit its width.
    for (const char* name :
         {"data\\gfx\\texte\\texte1.jpg", "data\\gfx\\texte\\texte3.jpg", "data\\gfx\\texte\\texte5.jpg"})
        EXPECT_LE(Drawn(name).width, 320) << name;
    // The sweeping piece is stretched to the frame height; it must be wide enough to sweep.
    const Image& sweep = Drawn("data\\gfx\\texte\\serie_2_5.jpg");
    // A piece 50 high must be at least 200 wide.
    EXPECT_GE(sweep.width, 4 * sweep.height);
}

// Guards against drawing that depends on leftover state or unseeded chance, which would make the
// archive differ from run to run.
TEST(AssetList, DrawingIsTheSameEveryTime)
{
    for (const Asset& asset : ShowAssets()) {
        if (!asset.IsPicture()) continue;
        // A fresh image filled by DrawAsset directly; going through Drawn would compare the cached
        // picture with itself.
        Image again;
        std::string error;
        ASSERT_TRUE(DrawAsset(asset, again, error)) << error;
        const Image& first = Drawn(asset.name);
        // Both sizes must agree before the pixels are compared, because std::equal takes its
        // length from the first picture alone and would read past the end of a smaller second one.
        ASSERT_EQ(again.width, first.width);
        ASSERT_EQ(again.height, first.height);
        EXPECT_TRUE(std::equal(first.pixels.get(), first.pixels.get() + first.width * first.height, again.pixels.get()))
            << asset.name;
    }
}

}  // namespace
