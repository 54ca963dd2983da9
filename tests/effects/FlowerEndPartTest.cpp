// FlowerEndPart: colour render under a growing grey copy, then grey only, black edges, grey scratch.
#include <gtest/gtest.h>

#include "Effects3dFixtures.h"
#include "effects/FlowerEndPart.h"

using namespace fixtures;

TEST(FlowerEndPart, GreyCopyRisesThenGreyOnly)
{
    struct Case {
        uint32_t t;
        uint32_t centre;
    };
    const uint32_t grey = Grey(kSquareColour);
    const Case cases[] = {
        {0, Mix(kSquareColour, grey, 128)},       // an even mix
        {6000, Mix(kSquareColour, grey, 191)},
        {11999, Mix(kSquareColour, grey, 254)},
        {12000, grey},
        {40000, grey},
    };
    Scene scene;
    ASSERT_TRUE(LoadSquare(scene));
    Image scratch(320, 200);
    scratch.Clear(0x00102030);
    FlowerEndPart part(scratch, scene);
    ASSERT_TRUE(part.IsReady());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Image target(320, 200);
        target.Clear(0x00FFFFFF);
        part.Draw(target, c.t);
        EXPECT_EQ(Rgb(target, 160, 100), c.centre);
        // Outside the square: the scratch image's old content (not cleared), in grey.
        EXPECT_EQ(Rgb(scratch, 10, 10), Grey(0x00102030));
        EXPECT_EQ(Rgb(scratch, 160, 100), grey);
        EXPECT_TRUE(EdgesBlack(target));
        EXPECT_NE(Rgb(target, 318, 198), 0u);
    }
}
