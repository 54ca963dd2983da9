// DemoWindow: runs inside the Screen's message pump; may release the Screen, so it re-reads the pointer after each call.
#include "shell/DemoWindow.h"

#include "display/Screen.h"
#include "imaging/Image.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"

#include <cstdio>
#include <initializer_list>

namespace {

int32_t screenshotCounter = 0;

using platform::MessageKind;

// Alt+Enter: the other mode at 32 bits, then 24, then 16; every attempt aims at the same mode.
void SwitchDisplayMode() {
    Screen* screen = CurrentScreen;
    const int32_t target = 1 - screen->fullScreen;
    for (int32_t depth : {32, 24, 16}) {
        if (CurrentScreen != screen) return;   // closed meanwhile
        screen->fullScreen = 1 - target;
        if (screen->ToggleFullScreen(DemoSettings::screenWidth, DemoSettings::screenHeight, depth)) return;
    }
    if (CurrentScreen == screen) FatalError(screen->window, screen->errorText);
}

void TakeScreenshot() {
    char name[256];
    std::snprintf(name, sizeof name, "shoot%d.jpg", screenshotCounter);
    ++screenshotCounter;
    FrameImage.SaveJpeg(name, 255);   // a failed write is not reported
}

}  // namespace

intptr_t DemoWindowProc(platform::Handle window, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    Screen* screen = CurrentScreen;
    if (!screen) return platform::DefaultWindowProc(window, message, wParam, lParam);
    switch (message) {
    case MessageKind::Destroy:
        ShutDown();
        break;
    case MessageKind::Size:
        if (screen->active == 0) {
            screen->SetActive(1);
            if (!screen->Rebuild()) return 0;
        }
        break;
    case MessageKind::Close:
        platform::DestroyAppWindow(window);
        return 0;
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
            SwitchDisplayMode();
            break;
        }
        [[fallthrough]];
    case MessageKind::KeyDown:
        if (wParam == platform::KeyEscape) platform::PostAppMessage(window, MessageKind::Close);
        else if (wParam == platform::KeySpace) TakeScreenshot();
        break;
    default:
        break;
    }
    return platform::DefaultWindowProc(window, message, wParam, lParam);
}

int32_t NextScreenshotNumber() { return screenshotCounter; }
void ResetScreenshots() { screenshotCounter = 0; }
