// CityPart: the flight, the interlude windows with their open and closed ends, the grey city, the scroll text.
#include <gtest/gtest.h>

#include "Effects3dFixtures.h"
#include "effects/CityPart.h"

using namespace fixtures;

namespace {

constexpr uint32_t kPicture = 0x002060A0;

struct CityFixture {
    Scene scene;
    Image text;
    Image picture;  // the top half of the frame, so the bottom half shows whether the city was drawn
    CityFixture()
    {
        LoadSquare(scene);
        MakeSolid(text, 20, 10, 0x0000FF00, true);
        MakeSolid(picture, 320, 100, kPicture);
    }
};

}  // namespace

TEST(CityPart, InterludeWindowsAndGreyCity)
{
    struct Case {
        uint32_t t;
        uint32_t top;     // inside the square, under the picture
        uint32_t bottom;  // inside the square, below the picture
    };
    const uint32_t c = kSquareColour;
    const uint32_t g = Grey(kSquareColour);
    const Case cases[] = {
        {1000, c, c},
        {23999, c, c},
        {24000, c, c},  // picture at level 0
        {25000, Mix(c, kPicture, 127), c},
        {26000, kPicture, 0},  // no city; the picture blended at 255, then copied
        {28000, kPicture, 0},
        {30000, kPicture, 0},               // copied, then blended onto itself at 255
        {30001, Mix(g, kPicture, 255), g},  // the grey city under the picture at 255
        {31000, Mix(g, kPicture, 128), g},
        {32000, g, g},  // level 0
        {32001, g, g},
    };
    CityFixture f;
    CityPart part(f.text, f.picture, f.scene);
    ASSERT_TRUE(part.IsReady());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        Image target(320, 200);
        target.Clear(0);
        part.Draw(target, k.t);
        EXPECT_EQ(Rgb(target, 160, 50), k.top);
        EXPECT_EQ(Rgb(target, 160, 150), k.bottom);
        EXPECT_EQ(Rgb(target, 5, 150), 0u);
    }
}

TEST(CityPart, ScrollTextRisesInItsWindow)
{
    CityFixture f;
    CityPart part(f.text, f.picture, f.scene);
    const auto textRows = [&](uint32_t t) {
        Image target(320, 200);
        target.Clear(0);
        part.Draw(target, t);
        std::string rows;
        for (int32_t y = 0; y < 200; ++y)
            if (Rgb(target, 155, y) != kSquareColour && Rgb(target, 155, y) != 0) rows += std::to_string(y) + " ";
        EXPECT_EQ(Rgb(target, 149, 100), kSquareColour);  // the text is centred: columns 150 ... 169
        EXPECT_EQ(Rgb(target, 170, 100), kSquareColour);
        return rows;
    };
    EXPECT_EQ(textRows(5000), "");
    EXPECT_EQ(textRows(5001), "");                                      // at y = 200, just below the frame
    EXPECT_EQ(textRows(12500), "95 96 97 98 99 100 101 102 103 104 ");  // 200 - 7500 * 210 / 15000
    EXPECT_EQ(textRows(19999), "0 ");                                   // at 200 - 209 = -9: its last row shows
    EXPECT_EQ(textRows(20000), "");
}
