// Runner: the phases of start-up as a table in their fixed order, the frame step, and the one way the show ends.
#include "shell/Runner.h"

#include "display/Screen.h"
#include "imaging/ImagingMessages.h"
#include "platform/Resources.h"
#include "shell/DemoWindow.h"
#include "shell/PartPhases.h"
#include "shell/StartupFiles.h"
#include "shell/Timeline.h"
#include "sound/AudioPhases.h"
#include "storage/PackArchive.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>

namespace {

constexpr uint32_t kPauseSlice = 50;  // the desktop waits out the final pause in slices this long

enum class Checkpoint { None, After };

// One row of start-up: its number in the order of phases, the work (false: start-up stops), whether a
// checkpoint follows; a row with a pause instead of work waits that many milliseconds. The name is what
// the benchmark calls it.
struct StartUpPhase {
    int32_t number;
    bool (*run)(Show& show);
    Checkpoint checkpoint;
    uint32_t pause;
    const char* name;
};

void AudioMessageBox(const char* text, const char* caption)
{
    platform::ShowMessageBox(0, text, caption);
}

// The window icon: resource 128 of the program, a picture decoded once; none when the program carries no icon.
const platform::IconPixels* ProgramIcon(Show& show)
{
    if (!show.iconTried) {
        show.iconTried = true;
        platform::ResourceBytes bytes;
        if (platform::FindResource("ICON", 128u, bytes) && bytes.size <= 0xFFFFFFFFu &&
            show.iconImage.Load(bytes.data, static_cast<uint32_t>(bytes.size)))
            show.iconPixels = {show.iconImage.pixels.get(), show.iconImage.width, show.iconImage.height};
    }
    return show.iconPixels.pixels ? &show.iconPixels : nullptr;
}

bool BindAudio(Show& show)
{
    if (!show.options.audioEnabled) return true;
    if (!show.audioSession.BindLibrary(AudioMessageBox)) {  // the binding showed its own message
        ++show.record.fatalErrors;
        ShutDown(show);
        return false;
    }
    return true;
}

bool OpenSoundDevice(Show& show)
{
    if (!show.options.audioEnabled) return true;
    std::string message;
    if (!show.audioSession.OpenSoundDevice(show.soundOption, AudioMessageBox, message)) {
        FatalError(show, 0, message.c_str());
        return false;
    }
    return true;
}

// Phase 4: the display, tried at 32, 24 and 16 bits.
bool OpenDisplay(Show& show)
{
    for (int32_t depth : {32, 24, 16}) {
        std::unique_ptr<Screen> screen(new (std::nothrow) Screen);
        if (!screen) {
            FatalError(show, 0, "Not enough memory to initialize DirectDraw");
            return false;
        }
        screen->Create(DemoSettings::windowTitle, DemoSettings::screenWidth, DemoSettings::screenHeight, depth,
                       show.fullScreenOption, ProgramIcon(show), DemoWindowProc, &show);
        show.screen = std::move(screen);
        show.window = show.screen->window;
        if (show.screen->errorText[0] == '\0') return true;
        if (depth == 16) {
            FatalError(show, show.screen->window, show.screen->errorText);
            return false;
        }
        std::unique_ptr<Screen> failed = std::move(show.screen);  // no longer the show's: its window goes quietly
        failed->Release();
        platform::DestroyAppWindow(failed->window);
    }
    return false;
}

bool PrepareSoundtrack(Show& show)
{
    if (!show.options.audioEnabled) return true;
    std::string message;
    if (!show.startupArchive || !show.audioSession.PrepareSoundtrack(*show.startupArchive, message)) {
        FatalError(show, show.ScreenWindow(), message.empty() ? "Tpack2: File reading error" : message.c_str());
        return false;
    }
    return true;
}

// Phase 1, and from then on the scenes and pictures of the later phases are loaded ahead.
bool OpenArchive(Show& show)
{
    if (!OpenArchiveAndInformationFiles(show)) return false;
    BeginLoadingAhead(show);
    return true;
}

bool LoadingCheckpoint(Show&)
{
    return true;
}  // the checkpoint that follows is the whole phase

// Phase 8: the division tables, with a checkpoint after each table.
bool BuildDivisionTables(Show& show)
{
    if (show.divisionTables.Build([&show](int) { return ShowProgress(show); })) return true;
    if (show.screen) FatalError(show, show.ScreenWindow(), "Not enough memory for the division tables");
    return false;
}

bool StartSoundtrack(Show& show)
{
    if (!show.options.audioEnabled) return true;
    if (show.options.startAt)
        show.audioSession.StartSoundtrackAt(show.options.startAt);  // the music follows a later start
    else
        show.audioSession.StartSoundtrack();
    return true;
}

// Phase 26: what lives only during start-up is let go.
bool EndStartUp(Show& show)
{
    ReleaseStartUpObjects(show);
    CloseStartupArchive(show);
    return true;
}

const StartUpPhase kPhases[] = {
    {1, OpenArchive, Checkpoint::None, 0, "archive and information files"},
    {2, BindAudio, Checkpoint::None, 0, "audio library"},
    {3, OpenSoundDevice, Checkpoint::None, 0, "sound device"},
    {4, OpenDisplay, Checkpoint::None, 0, "display"},
    {5, PrepareSoundtrack, Checkpoint::None, 0, "soundtrack file"},
    {6, LoadLoadingPicture, Checkpoint::None, 0, "loading picture"},
    {7, LoadingCheckpoint, Checkpoint::After, 0, "checkpoint"},
    {8, BuildDivisionTables, Checkpoint::None, 0, "division tables"},  // a checkpoint after each table
    {9, LoadFlowerScene, Checkpoint::After, 0, "scenes"},
    {9, LoadFalconScene, Checkpoint::After, 0, "scenes"},
    {9, LoadCityScene, Checkpoint::After, 0, "scenes"},
    {9, LoadFlowerEndScene, Checkpoint::After, 0, "scenes"},
    {9, LoadLogoScene, Checkpoint::None, 0, "scenes"},
    {10, LoadMasks, Checkpoint::After, 0, "masks"},
    {11, LoadOpeningCaption, Checkpoint::After, 0, "opening caption"},
    {12, LoadFlowerPart, Checkpoint::After, 0, "flower part"},
    {13, LoadFalconPart, Checkpoint::After, 0, "falcon part"},
    {14, LoadCityPart, Checkpoint::After, 0, "city part"},
    {15, LoadLogoPicture, Checkpoint::After, 0, "logo part"},
    {15, BuildLogoPart, Checkpoint::None, 0, "logo part"},
    {16, LoadTitlePart, Checkpoint::After, 0, "title part"},
    {17, LoadTuttiPart, Checkpoint::After, 0, "tutti part"},
    {18, LoadBloodyMaryPart, Checkpoint::After, 0, "Bloody Mary part"},
    {19, LoadGreetzBackdrop, Checkpoint::After, 0, "greetings backdrop"},
    {20, LoadCreditsPart, Checkpoint::After, 0, "credits part"},
    {21, LoadWarsPart, Checkpoint::None, 0, "wars part"},
    {22, LoadGreetzPart, Checkpoint::After, 0, "greetings part"},
    {23, LoadClosingText, Checkpoint::None, 0, "closing text"},
    {24, nullptr, Checkpoint::None, DemoSettings::finalPause,
     "final pause"},  // the loading picture stays; no messages meanwhile
    {25, StartSoundtrack, Checkpoint::None, 0, "soundtrack start"},
    {26, EndStartUp, Checkpoint::None, 0, "end of start-up"},
};
constexpr uint32_t kPhaseCount = sizeof kPhases / sizeof kPhases[0];

// Start-up ends early: what lives only during start-up is let go, and no further phase runs.
StartUpState Stop(Show& show)
{
    ActOnEndRequest(show);
    ReleaseStartUpObjects(show);
    CloseStartupArchive(show);
    show.startUp.nextPhase = kPhaseCount + 1;
    return StartUpState::Failed;
}

// One row of the phase table (or one look at the clock of the final pause).
StartUpState RunPhase(Show& show)
{
    StartUpProgress& progress = show.startUp;
    if (progress.nextPhase == 0 && !progress.pausing) progress.began = platform::GetTime();
    const StartUpPhase& phase = kPhases[progress.nextPhase];

    if (phase.pause) {
        if (!progress.pausing) {
            if (!show.screen) return Stop(show);
            progress.pausing = true;
            progress.pauseBegan = platform::GetTime();
        }
        if (platform::InterruptRequested()) {
            ShutDown(show);
            return Stop(show);
        }
        if (PauseRemaining(show)) return StartUpState::Pausing;
        progress.pausing = false;
    } else {
        const bool done = phase.run(show);
        ActOnEndRequest(show);
        if (!done || (phase.checkpoint == Checkpoint::After && !ShowProgress(show))) return Stop(show);
    }
    if (++progress.nextPhase < kPhaseCount) return StartUpState::Running;
    show.record.startUpTime = platform::GetTime() - progress.began;
    platform::BeginShow();
    return StartUpState::Ready;
}

}  // namespace

void BeginSoundtrackAhead(Show& show)
{
    if (!show.options.audioEnabled) return;
    show.audioSession.BeginSoundtrackAhead([](const char* name, uint32_t& size) {
        PackArchive archive;  // its own, opened as the start-up archive is; loose files still count
        archive.Open(DemoSettings::archiveName, FileMode::Read);
        return archive.ReadFile(name, size);
    });
}

void BeginRun(Show& show, int32_t fullScreenOption, int32_t soundOption)
{
    show.fullScreenOption = fullScreenOption;
    show.soundOption = soundOption;
    // The picture decoders' warnings, shown over the demo's window.
    SetImagingMessageHandler([&show](const char* text, const char* caption) {
        platform::ShowMessageBox(show.ScreenWindow(), text, caption);
    });
}

StartUpState StartUpStep(Show& show)
{
    const uint32_t next = show.startUp.nextPhase;
    if (next == kPhaseCount) return StartUpState::Ready;
    if (next > kPhaseCount) return StartUpState::Failed;
    if (!show.startUpWatcher) return RunPhase(show);
    StartUpWatcher& watcher = *show.startUpWatcher;  // the phase may end the run, never the watcher
    watcher.PhaseBegins(kPhases[next].number, kPhases[next].name);
    const StartUpState state = RunPhase(show);
    watcher.PhaseEnded(state == StartUpState::Pausing, state == StartUpState::Ready);
    return state;
}

int32_t NextStartUpPhase(const Show& show, const char** name)
{
    const uint32_t next = show.startUp.nextPhase;
    if (next >= kPhaseCount) return 0;
    if (name) *name = kPhases[next].name;
    return kPhases[next].number;
}

uint32_t PauseRemaining(const Show& show)
{
    const StartUpProgress& progress = show.startUp;
    if (!progress.pausing) return 0;
    const uint32_t waited = platform::GetTime() - progress.pauseBegan;
    return waited < DemoSettings::finalPause ? DemoSettings::finalPause - waited : 0;
}

Frame Step(Show& show, const FrameInput& input)
{
    if (!show.screen) return {};
    // A message an event's handling posts (Escape's close, the close's destruction) follows it within the frame.
    if (!input.events.empty()) {
        for (const platform::Message& event : input.events) platform::DispatchAppMessage(event);
        Screen::PumpMessages();
    }
    ActOnEndRequest(show);
    if (!show.screen) return {};
    if (input.interrupted) {
        ShutDown(show);
        return {};
    }
    return Timeline(show, input.now);
}

void PresentFrame(Show& show, const Frame& frame)
{
    if (show.screen && frame.image) show.screen->Present(*frame.image, frame.x, frame.y);
}

void TakeEvents(std::vector<platform::Message>& events)
{
    platform::Message message;
    while (platform::PeekAppMessage(message)) events.push_back(message);
}

bool PlayFrame(Show& show, FrameInput& input)
{
    input.now = platform::GetTime();
    input.interrupted = platform::InterruptRequested();
    const Frame frame = Step(show, input);
    input.events.clear();
    if (frame.Ended()) return false;
    PresentFrame(show, frame);
    TakeEvents(input.events);
    return true;
}

int32_t RunDemo(Show& show, int32_t fullScreenOption, int32_t soundOption)
{
    BeginRun(show, fullScreenOption, soundOption);
    for (;;) {
        const StartUpState state = StartUpStep(show);
        if (state == StartUpState::Failed) return 0;
        if (state == StartUpState::Ready) break;
        if (state == StartUpState::Pausing) platform::Sleep(std::min(PauseRemaining(show), kPauseSlice));
    }
    FrameInput input;
    while (PlayFrame(show, input)) { }
    return 1;
}

void FinishRound(Show& show)
{
    SetImagingMessageHandler(nullptr);
    if (show.screen) ShutDown(show);
    show.audioSession.ShutDown();
    if (show.window && platform::HasBackend() && platform::IsAppWindow(show.window))
        platform::DestroyAppWindow(show.window);
    show.window = 0;
}

void FinishRun(Show& show)
{
    FinishRound(show);
    platform::ReleaseBackend();
}
