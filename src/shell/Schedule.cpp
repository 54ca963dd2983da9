// Schedule: the table of segments the Timeline runs, in table order.
#include "shell/Timeline.h"

#include "imaging/Image.h"
#include "shell/Runner.h"
#include "shell/StartupFiles.h"

namespace {

// Segments 0 to 3: the opening caption fades in, holds and fades out over a black frame.
void CaptionBlack(uint32_t, uint32_t) { FrameImage.Clear(0x000000); }

void CaptionFadeIn(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    FrameImage.Blend(FirstDemoImage, 0, 150, static_cast<int32_t>((v * 255 - 255000) / 3000 & 0xFF));
}

void CaptionHold(uint32_t, uint32_t) {
    FrameImage.Clear(0x000000);
    FrameImage.BlendAlpha(FirstDemoImage, 0, 150);
}

void CaptionFadeOut(uint32_t v, uint32_t) {
    FrameImage.Clear(0x000000);
    FrameImage.Blend(FirstDemoImage, 0, 150, static_cast<int32_t>(255 - ((v * 255 - 1785000) / 3000 & 0xFF)));
}

const Segment kSchedule[] = {
    {0, 1000, CaptionBlack},
    {1000, 4000, CaptionFadeIn},
    {4000, 7000, CaptionHold},
    {7000, 10000, CaptionFadeOut},
    // Segments 4 to 10 (the opening effects) and 11 to 24 (the closing effects) follow here as their
    // parts are built; until then the frame keeps the last caption frame from 10000 to 356500.
};

}  // namespace

const Segment* ScheduleSegments(uint32_t& count) {
    count = sizeof kSchedule / sizeof kSchedule[0];
    return kSchedule;
}
