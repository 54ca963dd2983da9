// Platform: the message queue and window lifetime, the capture clock and its frames.
#include "platform/Backend.h"
#include "platform/CaptureBackend.h"
#include "platform/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::MessageKind;

std::vector<std::pair<MessageKind, bool>> seen;  // kind, window still listed when it arrived

// Records each message before passing it on. The default handling of Close brings on Destroy, so
// recording afterwards would list the two the wrong way round. Whether the rectangle can be read
// tells if the window still exists.
intptr_t RecordingProc(void*, platform::Handle w, MessageKind k, uintptr_t wp, intptr_t lp)
{
    platform::Rect r;
    seen.push_back({k, platform::GetAppWindowRect(w, r)});
    return platform::DefaultWindowProc(w, k, wp, lp);
}

TEST(Platform, QueueDeliversScriptedAndPostedMessagesAndCloseDestroys)
{
    auto owned = std::make_unique<platform::HeadlessBackend>();
    // The backend is handed over below, so this reference is what the test uses to set the clock.
    // It must not be used after ReleaseBackend.
    platform::HeadlessBackend& headless = *owned;
    platform::UseBackend(std::move(owned));
    seen.clear();
    const platform::Handle w = platform::CreateAppWindow("t", 320, 240, RecordingProc, nullptr, nullptr);
    ASSERT_NE(w, 0u);
    // The key is due at 100 ms and is held back until the clock gets there.
    headless.Script({100, 0, MessageKind::KeyDown, platform::KeySpace});
    platform::Message m;
    EXPECT_FALSE(platform::PeekAppMessage(m));  // not yet: the clock is at 0
    headless.clock = 100;
    ASSERT_TRUE(platform::PeekAppMessage(m));
    EXPECT_EQ(m.kind, MessageKind::KeyDown);
    EXPECT_EQ(m.wParam, platform::KeySpace);

    platform::PostAppMessage(w, MessageKind::Close);
    // Both messages are queued before either is dispatched, so by the key's turn its window is
    // gone.
    platform::PostAppMessage(w, MessageKind::KeyDown, platform::KeyEscape);
    while (platform::PeekAppMessage(m)) platform::DispatchAppMessage(m);
    ASSERT_EQ(seen.size(), 2u);  // the key after the close reached no window
    EXPECT_EQ(seen[0].first, MessageKind::Close);
    EXPECT_EQ(seen[1].first, MessageKind::Destroy);
    EXPECT_TRUE(seen[1].second);  // Destroy arrives while the window still exists
    EXPECT_EQ(headless.WindowCount(), 0u);
    platform::ReleaseBackend();
}

TEST(Platform, CaptureClockStepsPerShowFrameOnly)
{
    std::vector<uint32_t> times;
    std::vector<uint64_t> indices;
    auto owned = std::make_unique<platform::CaptureBackend>(
        30, [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index) {
            EXPECT_EQ(rgb.size(), static_cast<size_t>(width) * height);
            indices.push_back(index);
            return true;
        });
    platform::CaptureBackend& capture = *owned;
    platform::UseBackend(std::move(owned));
    platform::SurfaceState back;
    // Four pixels of four bytes make a pitch of 16, and two rows of that the 32 bytes assigned
    // below.
    back.width = 4;
    back.height = 2;
    back.pitch = 16;
    back.format = platform::FormatForDepth(32);
    back.bits.assign(32, 0);
    platform::WindowState window;

    platform::Sleep(3000);
    capture.ShowFrame(window, back);  // a loading checkpoint: neither recorded nor timed
    EXPECT_EQ(platform::GetTime(), 3000u);
    platform::BeginShow();
    for (int i = 0; i < 4; ++i) {
        times.push_back(platform::GetTime());
        capture.ShowFrame(window, back);
    }
    // At 30 frames a second the times are 3000 plus 0, 33, 66 and 100: each is rounded down from
    // the frame count. Adding 33 every time would end at 3099 and drift from there.
    EXPECT_EQ(times, (std::vector<uint32_t>{3000, 3033, 3066, 3100}));
    EXPECT_EQ(indices, (std::vector<uint64_t>{0, 1, 2, 3}));
    platform::ReleaseBackend();
}

TEST(PlatformDeathTest, ServiceWithoutABackendIsAnError)
{
    // Makes sure that no backend is left over from another test, as the call would then succeed.
    platform::ReleaseBackend();
    EXPECT_DEATH(platform::GetTime(), "before a backend was chosen");
}

}  // namespace
