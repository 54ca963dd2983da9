// DesktopHost: the SDL backends, the setup window and the desktop loop over start-up phases and frames, once or
// round after round.
#include "hosts/DesktopHost.h"

#include "hosts/Rounds.h"
#include "hosts/StartUpTimes.h"
#include "platform/Backend.h"
#include "platform/Platform.h"
#include "platform/SdlBackend.h"
#include "platform/SetupSdl.h"
#include "shell/CommandLine.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "shell/setup/DemoApp.h"

#include <cstdio>
#include <string>

int RunShow(const ArchiveSearch& search, const CommandLine& line)
{
    const int status = PlayRounds(
        [&](Show& show) {
            show.archiveSearch = search;
            show.options.startAt = line.start;
            // The soundtrack goes to its temporary file while the display system starts.
            BeginSoundtrackAhead(show);
            if (!platform::HasBackend()) {  // the first round's; the later rounds play on it
                std::string error;
                std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(error, line.scale);
                if (!backend) {
                    FinishRun(show);
                    std::fprintf(stderr,
                                 "velum: no display can be opened (%s).\n"
                                 "To record the show instead: velum --capture frames --fps 25\n",
                                 error.c_str());
                    return 1;
                }
                platform::UseBackend(std::move(backend));
            }
            // The start-up report of a real run, on request: printed to stderr as the round's show begins.
            StartUpTimes times;
            if (StartUpReportWanted()) {
                times.reportTo = stderr;
                show.startUpWatcher = &times;
            }
            RunDemo(show, line.fullScreen, line.sound);
            show.startUpWatcher = nullptr;
            FinishRound(show);
            return ExitStatus(show);
        },
        [&] { return line.loop; });
    platform::ReleaseBackend();  // the window closes while the display is there to see it go
    return status;
}

int RunSetup(const ArchiveSearch& search, const CommandLine& line)
{
    std::string error;
    std::unique_ptr<platform::Backend> backend = platform::CreateSdlSetupBackend(error);
    if (!backend) {
        std::fprintf(stderr,
                     "velum: no display for the setup window (%s).\n"
                     "Choose instead: velum --window|--fullscreen --sound|--mute\n"
                     "or record the show: velum --capture frames --fps 25\n",
                     error.c_str());
        return 1;
    }
    platform::UseBackend(std::move(backend));
    int status = 0;
    DemoApp app([&](int32_t fullScreenOption, int32_t soundOption) {
        platform::ReleaseBackend();  // the setup window's video system closes before the show's opens
        CommandLine chosen = line;
        chosen.fullScreen = fullScreenOption;
        chosen.sound = soundOption;
        status = RunShow(search, chosen);
    });
    app.InitInstance();
    if (app.showRan) return status;
    platform::ReleaseBackend();
    if (app.dialogResult < 0) {
        std::fprintf(stderr,
                     "velum: the setup window could not be opened.\n"
                     "Choose instead: velum --window|--fullscreen --sound|--mute\n");
        return 1;
    }
    return platform::InterruptRequested() ? 128 + platform::InterruptSignal() : 0;
}
