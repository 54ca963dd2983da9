// Schedule: the parts' segments in table order, and the title's one-shot release.
#include "ShowFixture.h"

#include "effects/TitlePart.h"
#include "imaging/DivisionTables.h"
#include "shell/Parts.h"
#include "shell/Runner.h"
#include "shell/StartupFiles.h"
#include "shell/Timeline.h"

namespace {

class ScheduleTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        OpenScreen();
        ASSERT_TRUE(show->divisionTables.Build([](int) { return true; }));
        backdrop.Resize(320, 200);
        backdrop.Clear(0x00406080);
        show->parts.title = std::make_unique<TitlePart>(backdrop, name, texts, show->maskSquare, show->scratchImage,
                                                        show->divisionTables);
        headless->clock = 1000;
        PresentFrame(*show, Timeline(*show, headless->clock));
    }

    void At(uint32_t v)
    {
        headless->clock = 1000 + v;
        PresentFrame(*show, Timeline(*show, headless->clock));
    }

    Image backdrop, name, texts[TitlePart::kTextCount];
};

TEST_F(ScheduleTest, RowsCoverTheShowInOrderWithTheOneOverlap)
{
    uint32_t count = 0;
    const Segment* rows = ScheduleSegments(count);
    ASSERT_EQ(count, 25u);
    EXPECT_EQ(rows[0].from, 0u);
    EXPECT_EQ(rows[count - 1].to, 356500u);
    for (uint32_t i = 1; i < count; ++i) {
        EXPECT_LT(rows[i - 1].from, rows[i].from) << i;
        if (rows[i].from == 304500)
            EXPECT_EQ(rows[i - 1].to, 305000u);  // segments 22 and 23 overlap
        else
            EXPECT_EQ(rows[i - 1].to, rows[i].from) << i;
    }
}

TEST_F(ScheduleTest, TitleDrawsThenIsReleasedOnceEvenAfterAStall)
{
    At(70000);
    EXPECT_NE(show->frameImage.pixels[160 * 100] & 0xFFFFFF, 0u);  // the backdrop (under the mosaic), from 1500 ms on
    At(91500);
    ASSERT_NE(show->parts.title, nullptr);  // still drawn under the first credits page
    At(99000);                              // a stall: no frame between 91500 and 99000
    EXPECT_EQ(show->parts.title, nullptr);
    EXPECT_EQ(backdrop.width, 1);  // the part gave its pictures back
    At(100000);
    EXPECT_EQ(show->parts.title, nullptr);
}

}  // namespace
