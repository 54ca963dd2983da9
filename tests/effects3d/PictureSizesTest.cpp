// Every 3D part drawn through all its windows with pictures of unusual sizes: drawing stays on its images.
#include <gtest/gtest.h>

#include "Effects3dFixtures.h"
#include "effects/CityPart.h"
#include "effects/FalconPart.h"
#include "effects/FlowerEndPart.h"
#include "effects/FlowerPart.h"
#include "effects/LogoPart.h"
#include "imaging/DivisionTables.h"

using namespace fixtures;

// Runs five 3D parts over the same moments with source pictures from a single pixel to larger than
// the frame. The scenes, pictures and parts are made afresh for each size, and then every part
// draws in turn onto one frame that is cleared only between moments. The parts share some pictures
// and the scratch image, so each may meet what another left there. The picture content is not
// compared: the checks are that the frame stays usable and that sizes are unchanged.
TEST(PartPictureSizes, AnySizeDrawsWithinTheFrame)
{
    struct Size {
        int32_t w, h;
    };
    // 321 x 201 is one more than the frame in each direction, while 2 x 900 and 900 x 2 are too
    // small one way and too large the other.
    const Size sizes[] = {{1, 1}, {700, 450}, {2, 900}, {900, 2}, {321, 201}};
    const uint32_t times[] = {0,     1500,  5001,  5999,  9000,  13000, 16001, 25000, 28000,  29999, 30000,
                              30001, 31000, 34000, 36000, 38000, 39000, 40000, 44500, 46000, 48500, 51000};
    DivisionTables tables;
    ASSERT_TRUE(tables.Build([](int) { return true; }));
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Image pictures[5];
        for (Image& p : pictures) {
            p.Resize(size.w, size.h);
            Fill(p, Coded);
            p.hasAlpha = 1;
        }
        Image mask(320, 200), scratch(320, 200), frame(320, 200);
        mask.Clear(0x00808080);
        scratch.Clear(0);
        Scene flowerScene, logoScene, falconScene, cityScene, endScene;
        for (Scene* s : {&flowerScene, &falconScene, &cityScene, &endScene})
            ASSERT_TRUE(LoadSquare(*s));
        SquareOptions floor;
        floor.plane = Plane::Floor;
        ASSERT_TRUE(LoadSquare(logoScene, floor));

        FlowerPart flower(pictures[0], pictures[1], pictures[2], pictures[3], flowerScene, tables);
        LogoPart logo(pictures[4], scratch, logoScene);
        FalconPart falcon(pictures[0], pictures[2], mask, scratch, falconScene);
        CityPart city(pictures[0], pictures[1], cityScene);
        FlowerEndPart end(scratch, endScene);
        for (const uint32_t t : times) {
            frame.Clear(0);
            flower.Draw(frame, t);
            // Halving gives the logo moments that the list lacks, such as 6500 from 13000. This
            // part takes the time first and the frame second, unlike the others.
            logo.Draw(t < 16001 ? t / 2 : t, frame);
            falcon.Draw(frame, t);
            city.Draw(frame, t);
            end.Draw(frame, t);
            ASSERT_TRUE(frame.IsUsable());
            EXPECT_EQ(frame.width, 320);
            EXPECT_EQ(frame.height, 200);
        }
        EXPECT_EQ(pictures[4].width, size.w);   // the held frame is captured into the picture as it is
        EXPECT_EQ(pictures[4].height, size.h);
    }
}
