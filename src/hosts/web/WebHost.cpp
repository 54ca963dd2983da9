// WebHost: one Show per run, stepped by the browser's timer; the test modes run whole within one call.
#include "hosts/web/WebHost.h"

#include "hosts/BenchmarkDriver.h"
#include "hosts/ExitStatus.h"
#include "platform/CaptureBackend.h"
#include "platform/Platform.h"
#include "platform/web/PageCalls.h"
#include "platform/web/WebBackend.h"
#include "shell/CommandLine.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "shell/Show.h"
#include "shell/setup/SetupDialog.h"
#include "sound/web/BuiltInAudio.h"
#include "storage/Sha256.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

constexpr double kStartUpSlice = 15;  // milliseconds of start-up work per call, so that loading stays visible

// What the page shows now, with the objects of that stage.
struct PageRun {
    enum class Stage { Setup, StartUp, Running, Over } stage = Stage::Over;
    std::unique_ptr<SetupDialog> dialog;
    std::unique_ptr<Show> show;
    FrameInput input;  // the next frame's: the events that came since the last one
    int32_t shotsOffered = 0;
    uint32_t startAt = 0;  // demo time of the show's first frame
};

PageRun run;

// The options the visitor last left on the dialog (kept by the page), shown again.
void RestoreOptions(SetupDialog& dialog)
{
    const int32_t saved = velum_page_saved_options();
    if (saved < 0) return;
    dialog.soundOption = saved & 1;
    dialog.fullScreenOption = (saved & 2) ? 1 : 0;
    dialog.Paint();
}

void SaveOptions(const SetupDialog& dialog)
{
    velum_page_save_options(dialog.soundOption, dialog.fullScreenOption);
}

void OpenSetup()
{
    platform::UseBackend(std::make_unique<platform::WebBackend>());
    run.dialog = std::make_unique<SetupDialog>();
    if (!run.dialog->Open()) {
        run.dialog.reset();
        platform::ShowMessageBox(0, "The setup window could not be opened.", "Velum");
        platform::ReleaseBackend();
        run.stage = PageRun::Stage::Over;
        velum_page_run_failed();
        return;
    }
    RestoreOptions(*run.dialog);
    run.stage = PageRun::Stage::Setup;
    velum_page_state("setup");
}

// The show is over (its end, Escape, or a failure): its objects go and the setup dialog comes back.
void EndShow()
{
    const bool failed = run.show->record.fatalErrors > 0;
    FinishRun(*run.show);
    run.show.reset();
    if (failed) velum_page_run_failed();
    OpenSetup();
}

// Every screenshot taken since the last look is offered for download.
void OfferScreenshots()
{
    for (; run.shotsOffered < run.show->screenshotCounter; ++run.shotsOffered) {
        char name[32];
        std::snprintf(name, sizeof name, "shoot%d.jpg", run.shotsOffered);
        struct stat info;
        if (stat(name, &info) == 0) velum_page_offer_file(name);
    }
}

// The dialog's waiting messages; when it closed: 0 after QUIT (the page says goodbye), otherwise the show
// begins and the page hears 1, plus 2 for full screen and 4 for sound (it asks the browser for both at once,
// inside the viewer's click). -1 while the dialog stays.
int32_t PumpSetup()
{
    for (;;) {
        const int32_t sound = run.dialog->soundOption, fullScreen = run.dialog->fullScreenOption;
        const DialogPump pumped = run.dialog->PumpMessage();
        if (sound != run.dialog->soundOption || fullScreen != run.dialog->fullScreenOption) SaveOptions(*run.dialog);
        if (pumped == DialogPump::Idle) return -1;
        if (pumped == DialogPump::Over) break;
    }
    const int32_t start = run.dialog->startRequested, fullScreen = run.dialog->fullScreenOption,
                  sound = run.dialog->soundOption;
    run.dialog->Close();
    run.dialog.reset();
    platform::ReleaseBackend();
    if (!start) {  // the page says goodbye and offers to play again (velum_web_play_again)
        run.stage = PageRun::Stage::Over;
        velum_page_goodbye();
        return 0;
    }
    platform::UseBackend(std::make_unique<platform::WebBackend>());
    run.show = std::make_unique<Show>();
    run.input = {};
    run.shotsOffered = 0;
    run.show->options.startAt = run.startAt;
    BeginRun(*run.show, fullScreen, sound);
    run.stage = PageRun::Stage::StartUp;
    velum_page_state("loading");
    return 1 | (fullScreen ? 2 : 0) | (sound ? 4 : 0);
}

// Whether start-up may run its next phase now: the archive must have arrived before phase 1, the soundtrack's
// file before phase 5 (the loading picture stays and the window's messages are handled meanwhile), and with
// sound the soundtrack must be decoded before the final pause ends, so that it is heard from the first frame.
enum class Hold { Go, Wait, Closed };
Hold StartUpHold(Show& show)
{
    const int32_t next = NextStartUpPhase(show);
    if (next == 1 && !velum_page_need(1)) return Hold::Wait;
    if (next == 5 && !velum_page_need(2)) return ShowProgress(show) ? Hold::Wait : Hold::Closed;
    if (show.startUp.pausing && PauseRemaining(show) == 0 && show.soundOption && !velum_page_need(3)) return Hold::Wait;
    return Hold::Go;
}

void StepPage()
{
    switch (run.stage) {
    case PageRun::Stage::Setup: PumpSetup(); break;
    case PageRun::Stage::StartUp: {
        const double began = velum_page_now();
        StartUpState state = StartUpState::Running;
        for (;;) {
            const Hold hold = StartUpHold(*run.show);
            if (hold == Hold::Closed) state = StartUpState::Failed;
            if (hold != Hold::Go) break;
            state = StartUpStep(*run.show);
            if (state != StartUpState::Running || velum_page_now() - began >= kStartUpSlice) break;
        }
        if (state == StartUpState::Failed) EndShow();
        if (state == StartUpState::Ready) run.stage = PageRun::Stage::Running;
        break;
    }
    case PageRun::Stage::Running:
        if (PlayFrame(*run.show, run.input)) {
            velum_page_frame(run.show->timeline.demoTime);
            OfferScreenshots();
        } else {
            EndShow();
        }
        break;
    case PageRun::Stage::Over: break;
    }
}

// The frames `velum --capture` would write for the same options, as digests of their R, G, B bytes.
int RunFrameHashes(Show& show, const CommandLine& line)
{
    std::string lines;
    std::vector<uint8_t> bytes;
    auto sink = [&](const std::vector<uint32_t>& rgb, int32_t width, int32_t height, uint64_t index) {
        bytes.resize(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < rgb.size() && 3 * i + 2 < bytes.size(); ++i) {
            bytes[3 * i] = static_cast<uint8_t>(rgb[i] >> 16);
            bytes[3 * i + 1] = static_cast<uint8_t>(rgb[i] >> 8);
            bytes[3 * i + 2] = static_cast<uint8_t>(rgb[i]);
        }
        Sha256 sha;
        sha.Add(bytes.data(), bytes.size());
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06llu ", static_cast<unsigned long long>(index));
        lines += name + sha.HexDigest() + "\n";
        return true;
    };
    platform::UseBackend(std::make_unique<platform::CaptureBackend>(line.fps ? line.fps : 25, sink));
    show.options.audioEnabled = false;
    show.options.startAt = line.start;
    show.options.stopAt = line.stop == 0xFFFFFFFF ? DemoSettings::showEnd : line.stop;
    RunDemo(show, 0, 0);
    FinishRun(show);
    velum_page_report("frame-hashes", lines.c_str(), "frames done");
    return ExitStatus(show);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int32_t velum_web_input(int32_t input, int32_t code, int32_t x, int32_t y, int32_t alt)
{
    platform::WebBackend* backend = platform::CurrentWebBackend();
    if (!backend) return -1;
    backend->Input(static_cast<platform::PageInput>(input), code, x, y, alt != 0);
    return run.stage == PageRun::Stage::Setup ? PumpSetup() : -1;
}

// QUIT's goodbye: the dialog comes back.
extern "C" EMSCRIPTEN_KEEPALIVE void velum_web_play_again()
{
    if (run.stage == PageRun::Stage::Over) OpenSetup();
}

int RunWebPage(int argc, char** argv)
{
    umask(022);  // emscripten starts with 0777, which would make every file the program writes unreadable
    audio::RegisterBuiltInAudioLibrary();
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) {
        velum_page_message(error.c_str(), "Velum");
        return 2;
    }
    if (line.mode == CommandLine::Mode::Capture) {
        auto show = std::make_unique<Show>();
        return RunFrameHashes(*show, line);
    }
    if (line.mode == CommandLine::Mode::Benchmark) {
        const int status = RunBenchmark(ArchiveSearch(), line);
        std::fflush(stdout);
        velum_page_report("", "", "benchmark done");
        return status;
    }
    run.startAt = line.start;
    OpenSetup();
    emscripten_set_main_loop(StepPage, 60, 0);  // a timer, not animation frames: it also runs in virtual time
    return 0;
}
