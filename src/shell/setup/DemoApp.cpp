// DemoApp: the setup dialog, then the show.
#include "shell/setup/DemoApp.h"

#include "shell/setup/SetupDialog.h"

#include <memory>

bool DemoApp::InitInstance()
{
    auto dialog = std::make_unique<SetupDialog>();
    dialogResult = dialog->DoModal();
    const int32_t start = dialog->startRequested, fullScreen = dialog->fullScreenOption, sound = dialog->soundOption;
    dialog.reset();  // the dialog's pictures are not kept during the show
    if (start) {
        showRan = true;
        runShow(fullScreen, sound);
    }
    return true;
}
