// DemoWindow: keys, activation and closing of the demo window; the Screen stays whole while the procedure runs.
#include "shell/DemoWindow.h"

#include "display/Screen.h"
#include "imaging/Image.h"
#include "shell/DemoSettings.h"
#include "shell/RunControl.h"
#include "shell/Show.h"
#include "shell/StartupFiles.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

using platform::MessageKind;

// Alt+Enter: the other mode at 32 bits, then 24, then 16; every attempt aims at the same mode.
void SwitchDisplayMode(Show& show, Screen& screen)
{
    const int32_t target = 1 - screen.fullScreen;
    for (int32_t depth : {32, 24, 16}) {
        if (!show.LiveScreen()) return;  // closed meanwhile
        screen.fullScreen = 1 - target;
        if (screen.ToggleFullScreen(DemoSettings::screenWidth, DemoSettings::screenHeight, depth)) return;
    }
    if (show.LiveScreen()) FatalError(show, screen.window, screen.errorText);
}

// The picture takes the next number no file has yet: a screenshot of an earlier run is never replaced. It appears
// whole or not at all; one that cannot be written is reported on stderr and the show goes on.
void TakeScreenshot(Show& show)
{
    for (;;) {
        if (show.screenshotCounter == INT32_MAX) {
            std::fprintf(stderr, "velum: no screenshot saved: every shoot number is taken\n");
            return;
        }
        char name[32];
        std::snprintf(name, sizeof name, "shoot%d.jpg", show.screenshotCounter);
        ++show.screenshotCounter;
        const std::string path = OutputPath(show.outputFolder, name);
        std::string error;
        const NewFileWrite written = WriteNewFile(
            path,
            [&show](const std::string& temporary) { return show.frameImage.SaveJpeg(temporary.c_str(), 255) == 1; },
            error);
        if (written == NewFileWrite::Exists) continue;
        if (written == NewFileWrite::Failed)
            std::fprintf(stderr, "velum: screenshot %s not saved: %s\n", path.c_str(), error.c_str());
        return;
    }
}

}  // namespace

intptr_t DemoWindowProc(void* context, platform::Handle window, MessageKind message, uintptr_t wParam, intptr_t lParam)
{
    Show& show = *static_cast<Show*>(context);
    Screen* screen = show.LiveScreen();
    if (!screen) return platform::DefaultWindowProc(window, message, wParam, lParam);
    switch (message) {
    case MessageKind::Destroy:
        show.endRequested = true;  // ShutDown follows as soon as the pump returned
        break;
    case MessageKind::Size:
        if (screen->active == 0) {
            screen->SetActive(1);
            if (!screen->Rebuild()) return 0;
        }
        break;
    case MessageKind::Close: platform::DestroyAppWindow(window); return 0;
    case MessageKind::ActivateApp:
        if (screen->fullScreen) screen->SetActive(static_cast<int32_t>(wParam));
        break;
    case MessageKind::SetCursor:
        if (screen->fullScreen) {
            platform::SetPointerVisible(false);
            return 1;
        }
        break;
    case MessageKind::SysKeyUp:
        if (wParam == platform::KeyReturn) {
            SwitchDisplayMode(show, *screen);
            break;
        }
        [[fallthrough]];
    case MessageKind::KeyDown:
        if (wParam == platform::KeyEscape)
            platform::PostAppMessage(window, MessageKind::Close);
        else if (wParam == platform::KeySpace)
            TakeScreenshot(show);
        break;
    default: break;
    }
    return platform::DefaultWindowProc(window, message, wParam, lParam);
}
