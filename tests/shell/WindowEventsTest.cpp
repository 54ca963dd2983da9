// The demo window's events in both modes: activation and resizing, Enter with and without Alt, Space and Escape —
// what each does to the mode, the active flag, the surfaces, the screenshots and the show.
#include "ShowFixture.h"
#include "WindowEventRows.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using platform::MessageKind;

class WindowEventsTest : public ShowFixture { };

TEST_F(WindowEventsTest, EventsInWindowAndFullScreen)
{
    for (const WindowEventRow& row : WindowEventRows()) {
        SCOPED_TRACE(row.what);
        NewShow();
        NewBackend();
        OpenScreen(row.mode);
        ASSERT_EQ(show->screen->fullScreen, row.mode);
        ASSERT_EQ(show->screen->active, 1);
        const platform::Handle surface = show->screen->backSurface;
        for (const WindowEvent& event : row.events) {
            platform::PostAppMessage(show->screen->window, event.kind, event.wParam);
            Screen::PumpMessages();
            ActOnEndRequest(*show);  // as the runner does after every pump
            if (!show->screen) break;
        }
        struct stat st;
        EXPECT_EQ(stat("shoot0.jpg", &st) == 0, row.screenshot);
        std::remove("shoot0.jpg");
        EXPECT_TRUE(headless->boxes.empty());
        ASSERT_EQ(show->screen != nullptr, row.open);
        if (!row.open) {
            EXPECT_EQ(show->record.shutDowns, 1u);
            EXPECT_EQ(headless->WindowCount(), 0u);
            continue;
        }
        EXPECT_EQ(show->screen->fullScreen, row.modeAfter);
        EXPECT_EQ(show->screen->active, row.activeAfter);
        EXPECT_EQ(show->screen->backSurface != surface, row.rebuilt);
        EXPECT_EQ(show->record.shutDowns, 0u);
        EXPECT_EQ(headless->WindowCount(), 1u);
        ShutDown(*show);
    }
}

// The mean difference per channel between two pictures of one size.
double MeanDifference(const Image& a, const Image& b)
{
    double sum = 0;
    for (int32_t i = 0; i < a.width * a.height; ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(int32_t(a.pixels[i] >> shift & 0xFF) - int32_t(b.pixels[i] >> shift & 0xFF));
    return sum / (3.0 * a.width * a.height);
}

// A screenshot is the frame just shown as a JPEG picture: 320 x 200 during the schedule, 320 x 240 during the
// closing text, close to the frame and far from another one.
TEST_F(WindowEventsTest, ScreenshotShowsTheFrame)
{
    OpenScreen();
    for (int32_t height : {200, 240}) {
        SCOPED_TRACE(height);
        show->frameImage.Resize(320, height);
        Image other(320, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                const uint32_t red = uint32_t(x * 255 / 319), green = uint32_t(y * 255 / (height - 1));
                show->frameImage.pixels[y * 320 + x] = red << 16 | green << 8 | ((x / 40 + y / 40) % 2 ? 0xC0u : 0x20u);
                other.pixels[y * 320 + x] = show->frameImage.pixels[(height - 1 - y) * 320 + (319 - x)];
            }
        std::remove("shoot0.jpg");
        show->screenshotCounter = 0;
        platform::PostAppMessage(show->screen->window, MessageKind::KeyDown, platform::KeySpace);
        Screen::PumpMessages();
        std::ifstream in("shoot0.jpg", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Image shot;
        ASSERT_TRUE(shot.LoadJpeg(bytes.data(), static_cast<uint32_t>(bytes.size()))) << shot.errorText;
        ASSERT_EQ(shot.width, 320);
        ASSERT_EQ(shot.height, height);
        EXPECT_LT(MeanDifference(shot, show->frameImage), 3.0);
        EXPECT_GT(MeanDifference(shot, other), 40.0);
    }
}

}  // namespace
