// The demo window's event table again, this time through real X events (xdotool) into a real SDL window on a
// private X server: focus changes, resizes and keys as SDL translates them, with the same outcomes as headless.
#include "platform/SdlBackend.h"
#include "shell/ShowFixture.h"
#include "shell/WindowEventRows.h"
#include "support/ChildProcess.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::MessageKind;

std::vector<platform::Message> Received;  // every message the window procedure saw, in order

intptr_t RecordingProc(void* context, platform::Handle window, MessageKind kind, uintptr_t wParam, intptr_t lParam)
{
    Received.push_back({window, kind, wParam, lParam});
    return DemoWindowProc(context, window, kind, wParam, lParam);
}

class RealWindowEventsTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        if (!PathExists("/usr/bin/Xvfb") || !PathExists("/usr/bin/xdotool") || !PathExists("/usr/bin/xwininfo"))
            GTEST_SKIP() << "Xvfb, xdotool or xwininfo missing";
        ASSERT_TRUE(StartXvfb(xvfb, "1024x768x24", display)) << "Xvfb did not start";
        const char* previous = std::getenv("DISPLAY");
        if (previous) previousDisplay = previous;
        setenv("DISPLAY", display.c_str(), 1);
        const std::string tree = RunOutput({"xwininfo", "-root"}, display);
        const size_t at = tree.find("Window id: ");
        ASSERT_NE(at, std::string::npos) << tree;
        root = tree.substr(at + 11, tree.find(' ', at + 11) - at - 11);
    }

    void TearDown() override
    {
        show.reset();
        platform::ReleaseBackend();
        if (previousDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previousDisplay.c_str(), 1);
        xvfb.Kill();
        ShowFixture::TearDown();
    }

    std::string X(const std::vector<std::string>& args) { return RunOutput(args, display); }

    // Pumps the window's messages as the show's frames do until `done`.
    bool PumpUntil(const std::function<bool()>& done)
    {
        return WaitUntil([&] {
            if (show->screen) {
                Screen::PumpMessages();
                ActOnEndRequest(*show);  // as the runner does after every pump
            }
            return done();
        });
    }

    // Pumps until the procedure received `event` at or after message number `from`.
    bool Receives(const WindowEvent& event, size_t from)
    {
        return PumpUntil([&] {
            for (size_t i = from; i < Received.size(); ++i)
                if (Received[i].kind == event.kind && Received[i].wParam == event.wParam) return true;
            return false;
        });
    }

    // The messages from number `from` on, as "kind:wParam" (a failure's explanation).
    static std::string Since(size_t from)
    {
        std::string text;
        for (size_t i = from; i < Received.size(); ++i)
            text += std::to_string(int(Received[i].kind)) + ":" + std::to_string(Received[i].wParam) + " ";
        return text;
    }

    // What the viewer does to make SDL report `event`.
    void Cause(const WindowEvent& event)
    {
        switch (event.kind) {
        case MessageKind::ActivateApp: X({"xdotool", "windowfocus", "--sync", event.wParam ? xWindow : root}); break;
        case MessageKind::Size: X({"xdotool", "windowsize", "--sync", xWindow, "400", "300"}); break;
        case MessageKind::SysKeyUp:  // Enter pressed and released while Alt is held, as people do
            X({"xdotool", "keydown", "Alt_L", "key", "Return", "keyup", "Alt_L"});
            break;
        default:
            X({"xdotool", "key",
               event.wParam == platform::KeyReturn      ? "Return"
                   : event.wParam == platform::KeySpace ? "space"
                                                        : "Escape"});
        }
    }

    std::string display, previousDisplay, root, xWindow;
    ChildProcess xvfb;
};

TEST_F(RealWindowEventsTest, EventsInWindowAndFullScreen)
{
    for (const WindowEventRow& row : WindowEventRows()) {
        SCOPED_TRACE(row.what);
        NewShow();
        platform::ReleaseBackend();  // the video system closes before it opens again
        std::string error;
        auto backend = platform::CreateSdlBackend(error, 1);
        ASSERT_TRUE(backend) << error;
        platform::UseBackend(std::move(backend));
        Received.clear();
        show->screen = std::make_unique<Screen>();
        show->screen->Create("Velum", 320, 240, 32, row.mode, nullptr, RecordingProc, show.get());
        ASSERT_STREQ(show->screen->errorText, "");
        xWindow.clear();
        WaitUntil([&] { return !(xWindow = X({"xdotool", "search", "--onlyvisible", "--name", "^Velum$"})).empty(); });
        ASSERT_FALSE(xWindow.empty()) << "the window is not on the screen";
        xWindow = xWindow.substr(0, xWindow.find('\n'));
        X({"xdotool", "windowfocus", "--sync", xWindow});
        ASSERT_TRUE(Receives({MessageKind::ActivateApp, 1}, 0)) << "the window did not get the focus";
        ASSERT_EQ(show->screen->fullScreen, row.mode);
        ASSERT_EQ(show->screen->active, 1);
        const platform::Handle surface = show->screen->backSurface;

        for (const WindowEvent& event : row.events) {
            const size_t from = Received.size();
            Cause(event);
            ASSERT_TRUE(Receives(event, from)) << "message " << int(event.kind) << " " << event.wParam
                                               << " did not arrive; there came " << Since(from);
            if (!show->screen) break;
        }
        PumpUntil([] { return true; });  // what the event led to (a close after Escape)
        EXPECT_EQ(PathExists("shoot0.jpg"), row.screenshot);
        std::remove("shoot0.jpg");
        ASSERT_EQ(show->screen != nullptr, row.open);
        if (!row.open) {
            EXPECT_EQ(show->record.shutDowns, 1u);
            EXPECT_EQ(platform::CurrentBackend().WindowCount(), 0u);
            continue;
        }
        EXPECT_EQ(show->screen->fullScreen, row.modeAfter);
        EXPECT_EQ(show->screen->active, row.activeAfter);
        EXPECT_EQ(show->screen->backSurface != surface, row.rebuilt);
        EXPECT_EQ(show->record.shutDowns, 0u);
        ShutDown(*show);
    }
}

}  // namespace
