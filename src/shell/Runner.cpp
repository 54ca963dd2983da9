// Runner: start-up in its fixed order of phases, the frame loop, and the one way the show ends.
#include "shell/Runner.h"

#include "display/Screen.h"
#include "imaging/DivisionTables.h"
#include "imaging/Image.h"
#include "imaging/ImagingMessages.h"
#include "shell/DemoSettings.h"
#include "shell/DemoWindow.h"
#include "shell/PartPhases.h"
#include "shell/Parts.h"
#include "shell/StartupFiles.h"
#include "shell/Timeline.h"
#include "platform/Resources.h"
#include "sound/AudioPhases.h"

#include <initializer_list>
#include <new>
#include <string>

Screen* CurrentScreen = nullptr;
Image FrameImage(DemoSettings::frameWidth, DemoSettings::frameHeight);
Image ScratchImage(DemoSettings::frameWidth, DemoSettings::frameHeight);
Image LoadingImage;
RunOptions ShowOptions;
RunRecord ShowRecord;

namespace {

int32_t fullScreenOption = 0;
int32_t soundOption = 0;

// The picture decoders' warnings, shown over the demo's window.
void ImagingMessageBox(const char* text, const char* caption) { platform::ShowMessageBox(ScreenWindow(), text, caption); }

void AudioMessageBox(const char* text, const char* caption) { platform::ShowMessageBox(0, text, caption); }

// The window icon: resource 128 of the program, a picture decoded once; none when the program carries no icon.
const platform::IconPixels* ProgramIcon() {
    static Image icon;
    static platform::IconPixels pixels;
    static bool tried = false;
    if (!tried) {
        tried = true;
        platform::ResourceBytes bytes;
        if (platform::FindResource("ICON", 128u, bytes) && bytes.size <= 0xFFFFFFFFu &&
            icon.Load(bytes.data, static_cast<uint32_t>(bytes.size)))
            pixels = {icon.pixels.get(), icon.width, icon.height};
    }
    return pixels.pixels ? &pixels : nullptr;
}

// Phase 4: the display, tried at 32, 24 and 16 bits.
bool OpenDisplay() {
    for (int32_t depth : {32, 24, 16}) {
        Screen* screen = new (std::nothrow) Screen;
        if (!screen) {
            FatalError(0, "Not enough memory to initialize DirectDraw");
            return false;
        }
        screen->Create(DemoSettings::windowTitle, DemoSettings::screenWidth, DemoSettings::screenHeight, depth,
                       fullScreenOption, ProgramIcon(), DemoWindowProc);
        CurrentScreen = screen;
        if (screen->errorText[0] == '\0') return true;
        if (depth == 16) {
            FatalError(screen->window, screen->errorText);
            return false;
        }
        screen->Release();
        CurrentScreen = nullptr;
        platform::DestroyAppWindow(screen->window);   // the failed attempt's window goes with it
        delete screen;
    }
    return false;
}

// Phase 8: the division tables, with a checkpoint after each table.
bool BuildDivisionTables() {
    if (SharedDivisionTables().Build([](int) { return ShowProgress(); })) return true;
    if (CurrentScreen) FatalError(ScreenWindow(), "Not enough memory for the division tables");
    return false;
}

bool BindAudio() {
    if (!ShowOptions.audioEnabled) return true;
    if (!audio::BindLibrary(AudioMessageBox)) {   // the binding showed its own message
        ++ShowRecord.fatalErrors;
        ShutDown();
        return false;
    }
    return true;
}

bool OpenSoundDevice() {
    if (!ShowOptions.audioEnabled) return true;
    std::string message;
    if (!audio::OpenSoundDevice(soundOption, AudioMessageBox, message)) {
        FatalError(0, message.c_str());
        return false;
    }
    return true;
}

bool PrepareSoundtrack() {
    if (!ShowOptions.audioEnabled) return true;
    std::string message;
    if (!StartupArchive() || !audio::PrepareSoundtrack(*StartupArchive(), message)) {
        FatalError(ScreenWindow(), message.empty() ? "Tpack2: File reading error" : message.c_str());
        return false;
    }
    return true;
}

void StartSoundtrack() {
    if (!ShowOptions.audioEnabled) return;
    if (ShowOptions.startAt) audio::StartSoundtrackAt(ShowOptions.startAt);   // the music follows a later start
    else audio::StartSoundtrack();
}

// Ends start-up early: what lives only during start-up is let go.
int32_t Stop() {
    ReleaseStartUpObjects();
    CloseStartupArchive();
    return 0;
}

}  // namespace

DivisionTables& SharedDivisionTables() {
    static DivisionTables tables;
    return tables;
}

platform::Handle ScreenWindow() { return CurrentScreen ? CurrentScreen->window : 0; }

bool ShowProgress() {
    if (platform::InterruptRequested() && CurrentScreen) ShutDown();
    if (!CurrentScreen) return false;
    CurrentScreen->Present(LoadingImage, 0, 0);
    return CurrentScreen != nullptr;
}

int32_t StartUp() {
    const uint32_t began = platform::GetTime();
    if (!OpenArchiveAndInformationFiles()) return Stop();            // 1
    if (!BindAudio()) return Stop();                                  // 2
    if (!OpenSoundDevice()) return Stop();                            // 3
    if (!OpenDisplay()) return Stop();                                // 4
    if (!PrepareSoundtrack()) return Stop();                          // 5
    if (!LoadLoadingPicture()) return Stop();                         // 6
    if (!ShowProgress()) return Stop();                               // 7
    if (!BuildDivisionTables()) return Stop();                        // 8
    if (!LoadScenes()) return Stop();                                 // 9
    if (!LoadMasks() || !ShowProgress()) return Stop();               // 10
    if (!LoadOpeningCaption() || !ShowProgress()) return Stop();      // 11
    if (!LoadFlowerPart() || !ShowProgress()) return Stop();          // 12
    if (!LoadFalconPart() || !ShowProgress()) return Stop();          // 13
    if (!LoadCityPart() || !ShowProgress()) return Stop();            // 14
    if (!LoadLogoPicture() || !ShowProgress() || !BuildLogoPart()) return Stop();   // 15
    if (!LoadTitlePart() || !ShowProgress()) return Stop();           // 16
    if (!LoadTuttiPart() || !ShowProgress()) return Stop();           // 17
    if (!LoadBloodyMaryPart() || !ShowProgress()) return Stop();      // 18
    if (!LoadGreetzBackdrop() || !ShowProgress()) return Stop();      // 19
    if (!LoadCreditsPart() || !ShowProgress()) return Stop();         // 20
    if (!LoadWarsPart()) return Stop();                               // 21
    if (!LoadGreetzPart() || !ShowProgress()) return Stop();          // 22
    if (!LoadClosingText()) return Stop();                            // 23
    if (!CurrentScreen) return Stop();
    platform::Sleep(DemoSettings::finalPause);                        // 24
    StartSoundtrack();                                                // 25
    ReleaseStartUpObjects();                                          // 26
    CloseStartupArchive();
    ShowRecord.startUpTime = platform::GetTime() - began;
    return 1;
}

int32_t RunDemo(int32_t fullScreen, int32_t sound) {
    fullScreenOption = fullScreen;
    soundOption = sound;
    SetImagingMessageHandler(ImagingMessageBox);
    if (!StartUp()) return 0;
    platform::BeginShow();
    while (CurrentScreen) {
        if (platform::InterruptRequested()) {
            ShutDown();
            break;
        }
        Timeline();
    }
    return 1;
}

void ShutDown() {
    ++ShowRecord.shutDowns;
    audio::ShutDownAudio();
    if (Screen* screen = CurrentScreen) {
        CurrentScreen = nullptr;
        screen->Release();
        delete screen;
    }
    platform::PostQuit();
}

void FatalError(platform::Handle window, const char* message) {
    ++ShowRecord.fatalErrors;
    if (window) platform::ShowAppWindow(window, false);
    platform::ShowMessageBox(window, message, DemoSettings::fatalCaption);
    ShutDown();
}

void FinishRun() {
    SetImagingMessageHandler(nullptr);
    if (CurrentScreen) ShutDown();
    audio::ShutDownAudio();
    platform::ReleaseBackend();
}

void ResetRunState() {
    if (CurrentScreen) {
        CurrentScreen->Release();
        delete CurrentScreen;
        CurrentScreen = nullptr;
    }
    CloseStartupArchive();
    ResetStartupPictures();
    ResetParts();
    ResetTimeline();
    ResetScreenshots();
    FrameImage.Resize(DemoSettings::frameWidth, DemoSettings::frameHeight);
    ScratchImage.Resize(DemoSettings::frameWidth, DemoSettings::frameHeight);
    LoadingImage.Resize(1, 1);
    ShowOptions = RunOptions{};
    ShowRecord = RunRecord{};
}
