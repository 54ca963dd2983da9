// Timeline: the clock, the caption's levels, the presentation between bands, the closing text and the end.
#include "ShowFixture.h"

#include "shell/Runner.h"
#include "shell/StartupFiles.h"
#include "shell/Timeline.h"

namespace {

class TimelineTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        OpenScreen();
        show->firstDemoImage.Resize(320, 50);
        for (int32_t i = 0; i < 320 * 50; ++i) show->firstDemoImage.pixels[i] = i % 3 ? 0x80F0E0D0u : 0x00102030u;
        show->firstDemoImage.hasAlpha = 1;
        show->endTextImage.Resize(320, 240);
        show->endTextImage.Clear(0x00C08040);
        headless->clock = 5000;  // the first frame comes late: it is still demo time 0
        PresentFrame(*show, Timeline(*show, headless->clock));
    }

    // Presents demo time v; returns the frame the display showed.
    void At(uint32_t v)
    {
        headless->clock = 5000 + v;
        PresentFrame(*show, Timeline(*show, headless->clock));
    }

    // The frame rows (0, 20) .. (319, 219) as shown.
    std::vector<uint32_t> ShownFrame() const
    {
        return {headless->lastFrame.begin() + 20 * 320, headless->lastFrame.begin() + 220 * 320};
    }
};

// What the frame holds after clearing and blending `caption` at `level` (-1: by its alpha).
std::vector<uint32_t> CaptionAt(const Image& caption, int32_t level)
{
    Image expected(320, 200);
    expected.Clear(0);
    if (level < 0)
        expected.BlendAlpha(caption, 0, 150);
    else
        expected.Blend(caption, 0, 150, level);
    std::vector<uint32_t> rgb(expected.pixels.get(), expected.pixels.get() + 320 * 200);
    for (uint32_t& p : rgb) p &= 0xFFFFFF;
    return rgb;
}

TEST_F(TimelineTest, CaptionLevels)
{
    EXPECT_EQ(show->timeline.demoTime, 0u);
    const struct {
        uint32_t v;
        int32_t level;
    } cases[] = {{999, -2}, {1000, 0}, {3999, 254}, {4000, -1}, {7000, 255}, {9999, 1}};
    for (const auto& c : cases) {
        At(c.v);
        EXPECT_EQ(show->timeline.demoTime, c.v);
        if (c.level == -2) {
            for (uint32_t p : ShownFrame()) ASSERT_EQ(p, 0u) << c.v;  // black, caption not yet there
        } else {
            EXPECT_EQ(ShownFrame(), CaptionAt(show->firstDemoImage, c.level)) << c.v;
        }
    }
}

TEST_F(TimelineTest, StallJumpsToTheCurrentSegment)
{
    At(5500);  // straight from 0 into the held caption
    EXPECT_EQ(ShownFrame(), CaptionAt(show->firstDemoImage, -1));
}

TEST_F(TimelineTest, BandsThenTheFullDisplayForTheClosingText)
{
    show->frameImage.Clear(0x00AABBCC);
    At(356499);
    EXPECT_EQ(Shown(0, 19), 0u);
    EXPECT_EQ(Shown(0, 20), show->frameImage.pixels[0] & 0xFFFFFF);
    EXPECT_EQ(Shown(319, 219), show->frameImage.pixels[320 * 199 + 319] & 0xFFFFFF);
    EXPECT_EQ(Shown(0, 220), 0u);

    At(356500);
    EXPECT_EQ(show->frameImage.height, 240);
    for (uint32_t p : headless->lastFrame) ASSERT_EQ(p, 0u);
    At(359500);  // the closing text is copied in full from 3 s on
    EXPECT_EQ(Shown(0, 0), 0xC08040u);
    EXPECT_EQ(Shown(319, 239), 0xC08040u);
}

TEST_F(TimelineTest, EndShutsDownOnceWithoutAFrame)
{
    At(366499);
    const uint32_t shown = headless->presentCount;
    At(366500);
    EXPECT_EQ(headless->presentCount, shown);
    EXPECT_EQ(show->record.shutDowns, 1u);
    EXPECT_EQ(show->screen, nullptr);
}

}  // namespace
