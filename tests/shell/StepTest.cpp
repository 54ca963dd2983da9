// Step: the show at the host's time, with the host's events, presenting nothing itself.
#include "ShowFixture.h"
#include "StartUpAll.h"

#include <sys/stat.h>

namespace {

using platform::MessageKind;

class StepTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        ASSERT_TRUE(WriteArchive());
        ASSERT_EQ(StartUpAll(*show, *headless), StartUpState::Ready);
        presentsBefore = headless->presentCount;
    }

    platform::Message Key(MessageKind kind, uint32_t key) const { return {show->ScreenWindow(), kind, key, 0}; }

    uint32_t presentsBefore = 0;
};

TEST_F(StepTest, TheDemoTimeFollowsTheHostsClockAndTheHostPresents)
{
    headless->clock = 999999;  // never read by Step
    FrameInput input;
    input.now = 5000;
    Frame frame = Step(*show, input);
    ASSERT_FALSE(frame.Ended());
    EXPECT_EQ(show->timeline.demoTime, 0u);  // the first frame is demo time 0, however late it comes
    EXPECT_EQ(frame.image, &show->frameImage);
    EXPECT_EQ(frame.y, 20u);
    EXPECT_EQ(headless->presentCount, presentsBefore);
    PresentFrame(*show, frame);
    EXPECT_EQ(headless->presentCount, presentsBefore + 1);

    input.now = 5000 + 12345;
    frame = Step(*show, input);
    EXPECT_EQ(show->timeline.demoTime, 12345u);
    input.now = 5000 + DemoSettings::closingTextStart;
    frame = Step(*show, input);
    EXPECT_EQ(frame.y, 0u);  // the closing text fills the display
    input.now = 5000 + DemoSettings::showEnd;
    EXPECT_TRUE(Step(*show, input).Ended());
    EXPECT_TRUE(show->record.reachedEnd);
    EXPECT_EQ(show->screen, nullptr);
}

// The events of a frame reach the window procedure before the frame is drawn: Escape ends the show with no further
// frame (the close it posts is handled within the same step); Space saves a screenshot.
TEST_F(StepTest, EventsAreHandledBeforeTheFrame)
{
    FrameInput input;
    input.now = 100;
    ASSERT_FALSE(Step(*show, input).Ended());
    const uint32_t frames = show->record.frames;

    input.events = {Key(MessageKind::KeyDown, platform::KeySpace)};
    input.now = 200;
    ASSERT_FALSE(Step(*show, input).Ended());
    struct stat st;
    EXPECT_EQ(stat("shoot0.jpg", &st), 0);

    input.events = {Key(MessageKind::KeyDown, platform::KeyEscape)};
    input.now = 300;
    EXPECT_TRUE(Step(*show, input).Ended());
    EXPECT_EQ(show->record.frames, frames + 1);  // the frame after Escape was not drawn
    EXPECT_FALSE(show->record.reachedEnd);
    EXPECT_EQ(show->screen, nullptr);
}

TEST_F(StepTest, AnInterruptEndsTheShowBeforeTheFrame)
{
    FrameInput input;
    input.interrupted = true;
    EXPECT_TRUE(Step(*show, input).Ended());
    EXPECT_EQ(show->record.frames, 0u);
    EXPECT_EQ(show->record.shutDowns, 1u);
    EXPECT_FALSE(show->record.reachedEnd);
}

}  // namespace
