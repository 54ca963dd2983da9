// RunControl: the one way the show ends (ShutDown), a failure told (FatalError), and the loading checkpoint.
#include "shell/RunControl.h"

#include "display/Screen.h"
#include "shell/DemoSettings.h"
#include "shell/Show.h"

#include <memory>

bool ShowProgress(Show& show)
{
    if (platform::InterruptRequested() && show.screen) ShutDown(show);
    if (!show.screen) return false;
    show.screen->Present(show.loadingImage, 0, 0);
    Screen::PumpMessages();
    ActOnEndRequest(show);
    return show.screen != nullptr;
}

void ShutDown(Show& show)
{
    ++show.record.shutDowns;
    show.endRequested = false;
    show.audioSession.ShutDown();
    if (std::unique_ptr<Screen> screen = std::move(show.screen)) screen->Release();
    platform::PostQuit();
}

void FatalError(Show& show, platform::Handle window, const char* message)
{
    ++show.record.fatalErrors;
    if (window) platform::ShowAppWindow(window, false);
    platform::ShowMessageBox(window, message, DemoSettings::fatalCaption);
    show.endRequested = true;  // ShutDown follows as soon as no message pump is running
}

void ActOnEndRequest(Show& show)
{
    if (show.endRequested) ShutDown(show);
}
